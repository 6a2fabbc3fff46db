// velk-devserver: the stand-in REST service for the desktop host and manual checks.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "devserver/dev_server.h"

namespace {

// The usage text goes to stdout for --help and to stderr after every argument error, so the option
// list here has to match what the parsing loop in main accepts.
constexpr const char* kUsage =
    "usage: velk-devserver --api-key KEY [--port N] [--data DIR] [--answers-file FILE]\n"
    "                      [--assessments N] [--fault ENDPOINT=KIND]\n"
    "                      [--delay ENDPOINT=MILLISECONDS] [--quiet]\n"
    "  --api-key        the key every /api/ request must carry as \"authorization: Apikey KEY\"\n"
    "                   (default: the environment variable VELK_DEVSERVER_API_KEY)\n"
    "  --port           port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
    "  --data           sample data folder (default: devserver/data of the source tree)\n"
    "  --answers-file   keep the submitted answers in this JSON file across runs\n"
    "  --assessments    serve N assessments generated from the sample ones, each with a\n"
    "                   thumbnail URL of its own (for long lists)\n"
    "  --fault, --delay make an endpoint misbehave; ENDPOINT is one of assessments, assessment,\n"
    "                   assessmentValues, submitAssessmentValue, bodySegmentExercises; KIND one "
    "of\n"
    "                   serverError, notJson, notObject, failure, failureWithoutMessage,\n"
    "                   successAsText, missingSuccess, nullResult, missingResult, emptyResult,\n"
    "                   malformedRecord\n";

// Never returns: it ends the process with status 2, which lets callers use it inside expressions
// and lambdas that must otherwise produce a value.
[[noreturn]] void usageError(const std::string& message) {
  std::cerr << "velk-devserver: " << message << "\n" << kUsage;
  std::exit(2);
}

// Splits at the first '=', so "assessment=a=b" gives the endpoint named "assessment" and the value
// "a=b". The value is returned unchecked, and each caller parses it itself. A missing '=' or an
// unknown endpoint name ends the program here.
std::pair<devserver::Endpoint, std::string> endpointAssignment(const std::string& text) {
  size_t eq = text.find('=');
  if (eq == std::string::npos) usageError("expected ENDPOINT=VALUE, got " + text);
  auto endpoint = devserver::endpointFromName(std::string_view(text).substr(0, eq));
  if (!endpoint) usageError("unknown endpoint in " + text);
  return {*endpoint, text.substr(eq + 1)};
}

}  // namespace

int main(int argc, char** argv) {
  devserver::DevServer::Options options;
  options.port = 8787;
  std::map<devserver::Endpoint, devserver::Fault> faults;
  bool quiet = false;
  // The environment variable is read before the arguments are parsed, so an --api-key on the
  // command line replaces it.
  if (const char* key = std::getenv("VELK_DEVSERVER_API_KEY")) options.apiKey = key;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as this option's value by advancing i, so the loop does not read it
    // again as an option; an option given last, with no value after it, is a usage error.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--api-key") {
      options.apiKey = value();
    } else if (arg == "--port") {
      std::string text = value();
      char* end = nullptr;
      // For "" strtol returns 0 and leaves end at the terminating '\0', so the end check alone
      // would accept an empty port; the separate empty test rejects it, while the end check
      // rejects trailing text such as "80x".
      long port = std::strtol(text.c_str(), &end, 10);
      // Bounding the value to 0..65535 before the cast keeps uint16_t from wrapping, so "70000" is
      // rejected rather than becoming 4464.
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) usageError("bad port " + text);
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--data") {
      options.dataDir = value();
    } else if (arg == "--answers-file") {
      options.answersFile = value();
    } else if (arg == "--assessments") {
      std::string text = value();
      char* end = nullptr;
      long count = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || count < 0 ||
          count > devserver::DevServer::kMaxGeneratedAssessments) {
        usageError("bad number of assessments " + text);
      }
      options.generatedAssessments = static_cast<int>(count);
    } else if (arg == "--fault") {
      // --fault and --delay for the same endpoint fill one Fault entry, so "--fault
      // assessment=serverError --delay assessment=500" sets both of its fields; a repeated --fault
      // for that endpoint keeps the last kind.
      auto [endpoint, name] = endpointAssignment(value());
      auto kind = devserver::faultKindFromName(name);
      if (!kind) usageError("unknown fault kind " + name);
      faults[endpoint].kind = *kind;
    } else if (arg == "--delay") {
      auto [endpoint, text] = endpointAssignment(value());
      char* end = nullptr;
      long millis = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || millis < 0) usageError("bad delay " + text);
      faults[endpoint].delay = std::chrono::milliseconds(millis);
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      usageError("unknown argument " + std::string(arg));
    }
  }
  // Checked only after every argument is read, so a key from either the environment or --api-key
  // satisfies it.
  if (options.apiKey.empty()) usageError("an API key is required");
  if (!quiet) {
    // Each line the server passes to this callback goes to stderr, and std::endl flushes it at
    // once.
    options.requestLog = [](std::string_view line) { std::cerr << line << std::endl; };
  }

  // Block the stop signals before the server's threads start, so they inherit the mask and the
  // main thread alone takes the signal through sigwait.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  devserver::DevServer server(std::move(options));
  // Faults are installed after construction and before start.
  for (auto& [endpoint, fault] : faults) server.setFault(endpoint, fault);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::cerr << "velk-devserver: " << e.what() << "\n";
    return 1;
  }
  // Printed only once start has returned without throwing.
  std::cout << "velk-devserver listening on " << server.baseUrl() << std::endl;

  int signal = 0;
  // Waits here until SIGINT or SIGTERM arrives; because both are blocked, their default action
  // never ends the process, and the server is stopped before exit status 0.
  sigwait(&signals, &signal);
  server.stop();
  return 0;
}
