#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/qt/page_warmup.h"

namespace {

TEST(BackingWarmup, PageWarmupLeavesEveryByteAsItWas) {
  // Not a whole number of pages, and starting inside one: the ends must stay untouched too.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<std::uint8_t> memory(page * 5);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 13 + 1);
  const std::vector<std::uint8_t> before = memory;
  {
    PageWarmup warmup(memory.data() + 100, page * 3 + 17);
    warmup.Wait();
  }
  EXPECT_EQ(memory, before);
}

}  // namespace
