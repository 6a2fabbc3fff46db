#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Helpers the benchmark programs share: where the source tree is, scratch folders, whole
// processes started and timed from outside, and the statistics of a set of samples.
namespace bench {

// The source tree named by VELK_SOURCE_DIR, else the one these programs were built from.
std::filesystem::path sourceDirectory();

// The folder of the running program (where the helper programs are built beside it).
std::filesystem::path programDirectory();

// A folder of its own below the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What a child process did.
struct ChildRun {
  // False when it could not be started, timed out or ended abnormally; `error` says how.
  bool ok = false;
  std::string error;
  // Seconds from just before the child was started to the moment its first output line that
  // starts with the marker arrived; negative when none came.
  double secondsToMarker = -1;
  // Every line it wrote on its standard output.
  std::vector<std::string> lines;
  // Its peak resident memory (the operating system's accounting of the finished child).
  double peakRssMb = 0;
  int exitCode = -1;
};

// Starts `argv` (argv[0] a path) with `environment` ("NAME=value") added to this process's own,
// its standard output read line by line through a pipe and its standard error passed through;
// waits for it to end, killing it after `timeout`.
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  std::string_view marker, std::chrono::seconds timeout);

// Statistics of samples (an empty set gives 0): the median, the nearest-rank percentile
// (`fraction` in 0..1) and the largest.
double median(std::vector<double> samples);
double percentile(std::vector<double> samples, double fraction);
double maximum(const std::vector<double>& samples);

}  // namespace bench
