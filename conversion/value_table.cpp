/*
 * Stores and reads fixed-capacity slot texts, each access first passing SlotIndexValid against the
 * slot count.
 */
#include "conversion/value_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/error_trap.h"

namespace orvane {

ShortText::ShortText(std::string_view text) {
  // Longer text is cut at 10 characters.
  length_ = static_cast<std::uint8_t>(std::min(text.size(), kCapacity));
  std::memcpy(bytes_.data(), text.data(), length_);
}

void ValueTable::Store(std::int32_t index, std::string_view field) {
  if (!SlotIndexValid(index, kSlots)) return;
  slots_[index] = ShortText(field);
}

ShortText* ValueTable::Slot(std::int32_t index) {
  // Reuses the const overload's range check, removing const from its pointer.
  return const_cast<ShortText*>(std::as_const(*this).Slot(index));
}

const ShortText* ValueTable::Slot(std::int32_t index) const {
  if (!SlotIndexValid(index, kSlots)) return nullptr;
  return &slots_[index];
}

}  // namespace orvane
