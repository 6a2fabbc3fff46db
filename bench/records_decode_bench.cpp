#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "module/src/features/assessments/domain/assessment.h"
#include "platform/json/bounded_json.h"

namespace {

// The text of a list of 1,000 assessments with five options each, shaped like the service's.
const std::string& assessmentsText() {
  static const std::string text = [] {
    velk::Json list = velk::Json::array();
    for (int i = 0; i < 1000; ++i) {
      velk::Json options = velk::Json::array();
      for (int j = 0; j < 5; ++j) {
        options.push_back({{"id", i * 10 + j},
                           {"description", "Option " + std::to_string(j) + " of the range"},
                           {"assessment_id", i},
                           {"value", std::to_string(j)},
                           {"assessment_value_image",
                            "https://media.example/options/" + std::to_string(i * 10 + j) + ".png"},
                           {"created_at", "2023-03-14T09:26:53.589Z"},
                           {"updated_at", "2023-03-15T10:00:00.000000Z"}});
      }
      list.push_back(
          {{"id", i},
           {"partner_id", 3},
           {"label", "Assessment " + std::to_string(i)},
           {"assessment_thumbnail", "https://media.example/thumbs/" + std::to_string(i) + ".png"},
           {"assessment_video", "https://media.example/videos/" + std::to_string(i) + ".mp4"},
           {"assessment_type", "Drop-down"},
           {"cues", {"Stand tall with your feet apart", "Move slowly", "Breathe"}},
           {"description", "How far can you move the joint without pain?"},
           {"created_at", "2023-03-14T09:26:53.589Z"},
           {"updated_at", "2023-03-14 09:26:53"},
           {"available_assessment_values", options},
           {"is_bilateral", i % 2 == 0},
           {"has_user_data", nullptr},
           {"assessment_question", "How far does your {side} knee bend?"},
           {"answering_directions", "Pick the picture closest to your range"}});
    }
    return list.dump();
  }();
  return text;
}

// Baseline: the JSON library's parse of the text alone, into the ordered JSON the records read.
void BM_BareParse(benchmark::State& state) {
  const std::string& text = assessmentsText();
  for (auto _ : state) {
    velk::Json json = velk::Json::parse(text);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// The parse that JSON from outside goes through: the same, with nesting bounded.
void BM_BoundedParse(benchmark::State& state) {
  const std::string& text = assessmentsText();
  for (auto _ : state) {
    velk::Json json = platform::parseBoundedJson(text);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BoundedParse)->Unit(benchmark::kMillisecond);

// The same text parsed (nesting bounded) and decoded into records, as the repository does.
void BM_DecodeAssessments(benchmark::State& state) {
  const std::string& text = assessmentsText();
  for (auto _ : state) {
    const velk::Json json = platform::parseBoundedJson(text);
    std::vector<velk::Assessment> assessments;
    assessments.reserve(json.size());
    for (const velk::Json& element : json)
      assessments.push_back(velk::Assessment::fromJson(element));
    benchmark::DoNotOptimize(assessments);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAssessments)->Unit(benchmark::kMillisecond);

}  // namespace
