// Finds the tones in a WAV file and measures each: where it starts, how long it sounds and its
// frequency from the rising zero crossings. Reads the first channel of PCM (8, 16, 24 or 32 bit)
// or IEEE float (32 or 64 bit) data, plain or in the extensible layout; with --raw, headerless
// 16-bit little-endian samples as parec --raw records them.
//
//   wav_analyze FILE
//   wav_analyze --raw RATE CHANNELS FILE
//
// Prints "rate R", "tones N", then one line per tone:
//   "tone K start SECONDS length SECONDS frequency HZ peak FRACTION_OF_FULL_SCALE".
// Exit status 2 when the file cannot be read or its format is not one of the above.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Format {
  int encoding = 0;  // 1 PCM, 3 IEEE float
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

std::uint32_t Le(const std::vector<char>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

double SampleAt(const std::vector<char>& bytes, std::size_t at, const Format& format) {
  if (format.encoding == 3) {
    if (format.bits == 32) {
      float value;
      std::memcpy(&value, bytes.data() + at, sizeof value);
      return value;
    }
    double value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  }
  const int size = format.bits / 8;
  if (size == 1) {
    return (static_cast<unsigned char>(bytes[at]) - 128) / 128.0;
  }
  const std::uint32_t raw = Le(bytes, at, size);
  const int shift = 32 - format.bits;
  const auto value = static_cast<std::int32_t>(raw << shift) >> shift;
  return value / std::ldexp(1.0, format.bits - 1);
}

bool Supported(const Format& f) {
  if (f.channels < 1 || f.rate < 1) return false;
  if (f.encoding == 1) return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
  if (f.encoding == 3) return f.bits == 32 || f.bits == 64;
  return false;
}

// The first channel as values from -1 to 1, or nothing when the file is not a WAV we read.
std::optional<std::vector<double>> ReadFirstChannel(const char* path, Format& format) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.data() + at, 4);
    std::size_t size = Le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + size <= bytes.size()) {
      format.encoding = static_cast<int>(Le(bytes, body, 2));
      format.channels = static_cast<int>(Le(bytes, body + 2, 2));
      format.rate = static_cast<int>(Le(bytes, body + 4, 4));
      format.bits = static_cast<int>(Le(bytes, body + 14, 2));
      if (format.encoding == 0xFFFE && size >= 40) {
        format.encoding = static_cast<int>(Le(bytes, body + 24, 2));  // the sub-format
      }
    } else if (id == "data") {
      if (!Supported(format)) return std::nullopt;
      // A writer that was stopped early may have left the size unset: take what is there.
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      const std::size_t frameBytes = static_cast<std::size_t>(format.channels * format.bits / 8);
      std::vector<double> samples;
      for (std::size_t frame = body; frame + frameBytes <= body + size; frame += frameBytes) {
        samples.push_back(SampleAt(bytes, frame, format));
      }
      return samples;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<std::vector<double>> ReadRaw(const char* path, const Format& format) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto frameBytes = static_cast<std::size_t>(format.channels * 2);
  std::vector<double> samples;
  for (std::size_t frame = 0; frame + frameBytes <= bytes.size(); frame += frameBytes) {
    samples.push_back(SampleAt(bytes, frame, format));
  }
  return samples;
}

struct Tone {
  std::size_t start;
  std::size_t end;
};

// Runs of frames above a tenth of the loudest one, joined across gaps of up to 2 ms (the
// frames near each zero crossing are quiet too).
std::vector<Tone> FindTones(const std::vector<double>& x, int rate, double peak) {
  const double threshold = 0.1 * peak;
  const auto joinGap = static_cast<std::size_t>(rate / 500);
  std::vector<Tone> tones;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) < threshold) continue;
    if (!tones.empty() && i - tones.back().end <= joinGap) {
      tones.back().end = i + 1;
    } else {
      tones.push_back({i, i + 1});
    }
  }
  return tones;
}

// From the first to the last rising zero crossing, each placed between its two frames.
double Frequency(const std::vector<double>& x, const Tone& tone, int rate) {
  std::vector<double> crossings;
  for (std::size_t i = std::max<std::size_t>(tone.start, 1); i < tone.end; ++i) {
    if (x[i - 1] < 0.0 && x[i] >= 0.0) {
      crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    }
  }
  if (crossings.size() < 2) return 0.0;
  return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

}  // namespace

int main(int argc, char** argv) {
  Format format;
  std::optional<std::vector<double>> samples;
  if (argc == 5 && std::strcmp(argv[1], "--raw") == 0) {
    format = {.encoding = 1, .channels = std::atoi(argv[3]), .rate = std::atoi(argv[2]), .bits = 16};
    if (!Supported(format)) {
      std::fprintf(stderr, "wav_analyze: a rate and a channel count above 0 are needed\n");
      return 2;
    }
    samples = ReadRaw(argv[4], format);
    if (!samples) {
      std::fprintf(stderr, "wav_analyze: %s cannot be read\n", argv[4]);
      return 2;
    }
  } else if (argc == 2) {
    samples = ReadFirstChannel(argv[1], format);
    if (!samples) {
      std::fprintf(stderr, "wav_analyze: %s is not a WAV file with PCM or float samples\n",
                   argv[1]);
      return 2;
    }
  } else {
    std::fprintf(stderr, "usage: wav_analyze FILE\n       wav_analyze --raw RATE CHANNELS FILE\n");
    return 2;
  }
  const std::vector<double>& x = *samples;
  double peak = 0.0;
  for (double value : x) peak = std::max(peak, std::fabs(value));

  const std::vector<Tone> tones =
      peak > 0.0 ? FindTones(x, format.rate, peak) : std::vector<Tone>{};
  std::printf("rate %d\ntones %zu\n", format.rate, tones.size());
  for (std::size_t k = 0; k < tones.size(); ++k) {
    const Tone& tone = tones[k];
    double tonePeak = 0.0;
    for (std::size_t i = tone.start; i < tone.end; ++i)
      tonePeak = std::max(tonePeak, std::fabs(x[i]));
    std::printf("tone %zu start %.6f length %.6f frequency %.3f peak %.4f\n", k + 1,
                static_cast<double>(tone.start) / format.rate,
                static_cast<double>(tone.end - tone.start) / format.rate,
                Frequency(x, tone, format.rate), tonePeak);
  }
  return 0;
}
