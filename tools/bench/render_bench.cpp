// Times RenderScreen on the service loop's three usual cases: every cell changed (a full redraw
// of 2,000 cells), one cell changed (a copy of the last frame and one cell drawn), and nothing
// changed (the comparison alone, which an idle screen pays every 33 ms). A window thread is
// played by taking every frame, so the slots turn over as they do in the program.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "console/window/renderer.h"
#include "console/screen/text_screen.h"

namespace orvane {
namespace {

ScreenCopy FilledScreen(std::uint8_t first) {
  ScreenCopy copy;
  for (int index = 0; index < kScreenCells; ++index) {
    copy.cells[index] = MakeCell(static_cast<std::uint8_t>(first + index % 95), 0x07);
  }
  return copy;
}

void BM_FullRedraw(benchmark::State& state) {
  TextScreen screen;
  Renderer renderer(screen);
  const ScreenCopy screens[2] = {FilledScreen('!'), FilledScreen('"')};
  int which = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen.Restore(screens[which]);
    which ^= 1;
    state.ResumeTiming();
    renderer.RenderScreen();
    benchmark::DoNotOptimize(renderer.TakeFrameToShow());
  }
  const auto renders = static_cast<std::uint64_t>(state.iterations());
  if (renderer.PublishedFrames() != renders) state.SkipWithError("a render was lost");
}
BENCHMARK(BM_FullRedraw);

void BM_OneCellChanged(benchmark::State& state) {
  TextScreen screen;
  Renderer renderer(screen);
  ScreenCopy copy = FilledScreen('!');
  screen.Restore(copy);
  renderer.RenderScreen();
  std::uint8_t character = 'a';
  for (auto _ : state) {
    state.PauseTiming();
    character = character == 'z' ? 'a' : character + 1;
    copy.cells[kScreenCells / 2] = MakeCell(character, 0x0E);
    screen.Restore(copy);
    state.ResumeTiming();
    renderer.RenderScreen();
    benchmark::DoNotOptimize(renderer.TakeFrameToShow());
  }
  if (renderer.PublishedFrames() != static_cast<std::uint64_t>(state.iterations()) + 1) {
    state.SkipWithError("a render was lost");
  }
}
BENCHMARK(BM_OneCellChanged);

void BM_NothingChanged(benchmark::State& state) {
  TextScreen screen;
  screen.Restore(FilledScreen('!'));
  Renderer renderer(screen);
  renderer.RenderScreen();
  for (auto _ : state) {
    renderer.RenderScreen();
    benchmark::DoNotOptimize(renderer.TakeFrameToShow());
  }
  if (renderer.PublishedFrames() != 1) state.SkipWithError("an unchanged screen was published");
}
BENCHMARK(BM_NothingChanged);

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();
