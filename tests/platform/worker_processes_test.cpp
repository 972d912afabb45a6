// Items run in worker processes give back their own status, also in a program
// started with SIGCHLD ignored (exec keeps an ignored signal ignored), where the
// kernel would otherwise reap each worker before it is waited for.
#include "platform/worker_processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

std::vector<dos::WorkerResult> RunThree() {
  std::vector<dos::WorkerResult> taken;
  dos::WorkerItems items;
  items.count = 3;
  items.workers = 3;
  items.work = [](int i, std::string& bytes) {
    bytes = "item " + std::to_string(i);
    return i == 1 ? 7 : 0;  // the second one fails
  };
  items.take = [&](int, const dos::WorkerResult& r) {
    taken.push_back(r);
    return true;
  };
  dos::RunWorkerItems(items);
  return taken;
}

TEST(WorkerProcesses, EachItemsStatusComesBackAlsoWithTheChildSignalIgnored) {
  for (bool ignored : {false, true}) {
    struct sigaction ign = {}, old = {};
    ign.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&ign.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ign, &old), 0);
    const std::vector<dos::WorkerResult> taken = RunThree();
    struct sigaction after = {};
    ::sigaction(SIGCHLD, &old, &after);
    EXPECT_EQ(after.sa_handler, ign.sa_handler) << "the program's own action is given back";
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(taken[i].bytes, "item " + std::to_string(i));
      EXPECT_EQ(taken[i].status, i == 1 ? 7 : 0) << "item " << i << (ignored ? ", ignored" : "");
      EXPECT_FALSE(taken[i].lost);
    }
  }
}

}  // namespace
