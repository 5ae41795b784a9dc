// Answers that workers hand to the main thread land on whatever frame they arrive. A recorded run
// notes the frame at which each one ran; its replay holds each answer until that frame, so the
// replay is exact however the worker's timing falls this time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/InputRecorder.h"
#include "platform/engine/InputReplayer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFrames = 240;
constexpr int kAnswers = 6;

// Posts its answers at random moments of the wall clock, as a network worker would.
class Worker {
  public:
    Worker(engine::Engine& engine, int answers) {
        thread_ = std::thread([queue = engine.mainThreadQueue(), trace = &engine.trace(), answers] {
            std::mt19937 random{std::random_device{}()};
            for (int i = 0; i < answers; ++i) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(random)));
                queue->Post([trace, i] { trace->Write("answer", {{"n", i}}); }, "probe");
            }
        });
    }
    ~Worker() { thread_.join(); }

  private:
    std::thread thread_;
};

// The game's own follow-up work, posted on the main thread.
class FollowUp : public engine::Behaviour {
  public:
    void Update() override {
        if (engine().time().frame % 7 != 0) return;
        const auto frame = engine().time().frame;
        engine().mainThread().Post([this, frame] {
            engine().trace().Write("follow-up", {{"posted", frame}});
        });
    }
};

void Build(engine::Engine& engine) {
    engine.trace().KeepInMemory(true);
    engine.CreateNode("follow-up")->AddComponent<FollowUp>();
}

std::vector<nlohmann::json> Lines(engine::Engine& engine) {
    std::vector<nlohmann::json> lines;
    for (auto line : engine.trace().Events()) {
        line.erase("rt");
        lines.push_back(std::move(line));
    }
    return lines;
}

TEST(QueueReplay, WorkerAnswersRunOnTheirRecordedFramesAndUnrecordedOnesWait) {
    std::string text;
    std::vector<nlohmann::json> recorded;
    {
        engine::Engine engine;
        Build(engine);
        engine::InputRecorder recorder(engine, {});
        Worker worker(engine, kAnswers);
        for (int f = 0; f < kFrames; ++f) {
            engine.StepFixed();
            std::this_thread::sleep_for(2ms);
        }
        text = recorder.Text();
        recorded = Lines(engine);
    }
    const auto answers = std::count_if(recorded.begin(), recorded.end(),
                                       [](const nlohmann::json& l) { return l["ev"] == "answer"; });
    ASSERT_EQ(answers, kAnswers) << "every answer came while the run was recorded";
    std::string error;
    auto log = engine::ParseReplay(text, error);
    ASSERT_TRUE(log) << error;
    EXPECT_EQ(log->frameCount, static_cast<std::uint64_t>(kFrames));

    // The replay's worker answers at other moments, and once more than the recorded one did.
    engine::Engine engine;
    Build(engine);
    engine::InputReplayer replayer(engine, std::move(*log));
    replayer.SetPatience(5s);
    Worker worker(engine, kAnswers + 1);
    EXPECT_EQ(replayer.PlayToEnd(), "");
    EXPECT_EQ(Lines(engine), recorded);
}

}  // namespace
