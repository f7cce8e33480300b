// The event log writes its texts out the same way whenever and however it
// is read.
#include "host/session/event_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using host::EventLog;
using host::EventText;
using host::HostEvent;

// Each way of reading the log (as it comes, echoed or as JSON lines; all
// events; the texts of a kind) gives the same texts, and a read in between
// does not stop later events from being seen.
TEST(EventLog, EveryReadGivesTheSameTextsInTheOrderLogged) {
  EventLog log;
  std::ostringstream echo, json;
  // Both streams are attached before the first event, as they are compared with the whole log up
  // to the point where they are detached.
  log.EchoTo(&echo);
  log.JsonLinesTo(&json);
  log.Add("document", "opened \"a\".indd");
  // The depth holds for the events added after it until it is set again. At depth 1 the echo
  // indents by two spaces, while the JSON line gives the number.
  log.SetDepth(1);
  // Each % takes the next argument in order, which gives "insert 2 units at 8 in story 100".
  log.Add("command", EventText::Formatted("insert % units at % in story %", 2, 8, 100));
  const EventText kept = EventText::Formatted("replace % units at % with % in story %", 1, 0, 3, 100);
  log.Add("command", kept);  // a kept text (a command's description) may be logged again
  log.Add("command", kept);
  log.SetDepth(0);
  log.Add("error", std::string("cannot save"));

  // A read in the middle of logging. The events added after it must still reach the later reads
  // and the streams, and this reference is not used again once more are added.
  const std::vector<HostEvent>& first = log.Events();
  ASSERT_EQ(first.size(), 5u);
  log.Add("command", EventText::Formatted("delete % units at % in story %", 4, 2, 101));
  // A null pointer detaches a stream. The closing event that follows is therefore in the log but
  // in neither the echo nor the JSON text.
  log.EchoTo(nullptr);
  log.JsonLinesTo(nullptr);
  log.Add("document", "closed a.indd");

  const std::vector<HostEvent> want = {
      {"document", "opened \"a\".indd", 0},
      {"command", "insert 2 units at 8 in story 100", 1},
      {"command", "replace 1 units at 0 with 3 in story 100", 1},
      {"command", "replace 1 units at 0 with 3 in story 100", 1},
      {"error", "cannot save", 0},
      {"command", "delete 4 units at 2 in story 101", 0},
      {"document", "closed a.indd", 0},
  };
  // Read anew after the last Add: seven events, five from before the first read and two from after
  // it.
  const std::vector<HostEvent>& all = log.Events();
  ASSERT_EQ(all.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(all[i].kind, want[i].kind) << i;
    EXPECT_EQ(all[i].text, want[i].text) << i;
    EXPECT_EQ(all[i].depth, want[i].depth) << i;
  }
  // The texts of one kind keep the order of logging, and equal texts are not merged: the kept text
  // appears twice.
  EXPECT_EQ(log.Texts("command"), (std::vector<std::string>{"insert 2 units at 8 in story 100",
                                                            "replace 1 units at 0 with 3 in story 100",
                                                            "replace 1 units at 0 with 3 in story 100",
                                                            "delete 4 units at 2 in story 101"}));
  EXPECT_EQ(log.Texts("document"), (std::vector<std::string>{"opened \"a\".indd", "closed a.indd"}));
  EXPECT_TRUE(log.Texts("alert").empty());
  EXPECT_TRUE(log.Texts("").empty());
  EXPECT_EQ(echo.str(),
            "[document] opened \"a\".indd\n"
            "  [command] insert 2 units at 8 in story 100\n"
            "  [command] replace 1 units at 0 with 3 in story 100\n"
            "  [command] replace 1 units at 0 with 3 in story 100\n"
            "[error] cannot save\n"
            "[command] delete 4 units at 2 in story 101\n");
  // Quotes inside a text are escaped here, while the echo writes them as they are.
  EXPECT_EQ(json.str(),
            "{\"kind\":\"document\",\"text\":\"opened \\\"a\\\".indd\",\"depth\":0}\n"
            "{\"kind\":\"command\",\"text\":\"insert 2 units at 8 in story 100\",\"depth\":1}\n"
            "{\"kind\":\"command\",\"text\":\"replace 1 units at 0 with 3 in story 100\",\"depth\":1}\n"
            "{\"kind\":\"command\",\"text\":\"replace 1 units at 0 with 3 in story 100\",\"depth\":1}\n"
            "{\"kind\":\"error\",\"text\":\"cannot save\",\"depth\":0}\n"
            "{\"kind\":\"command\",\"text\":\"delete 4 units at 2 in story 101\",\"depth\":0}\n");

  log.Clear();
  EXPECT_TRUE(log.Events().empty());
  EXPECT_TRUE(log.Texts("command").empty());
  // The log stays usable after a clear, and the new event is the first one again.
  log.Add("alert", "after the clear");
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].kind, "alert");
  EXPECT_EQ(log.Events()[0].text, "after the clear");
}

// A long log (many blocks of events) reads back whole and in order, with
// depths far past what most events have, across a clear and after it.
TEST(EventLog, LongLogsAndDeepNestingReadBackExactly) {
  EventLog log;
  std::ostringstream json;
  // Values on both sides of the 16-bit limits, then the 32-bit extremes, so a depth stored in
  // fewer bits would read back wrong. The lowest is written as a difference because 2147483648 by
  // itself doesn't fit an int.
  const std::int32_t depths[] = {0, 1, 2, 32767, 32768, -32768, -32769, 2147483647, -2147483647 - 1};
  std::vector<HostEvent> want;
  // The second round fills the same log after a clear. The round number is part of the formatted
  // texts, so events left over from the first round would show up as differences.
  for (int round = 0; round < 2; ++round) {
    want.clear();
    for (int i = 0; i < 3000; ++i) {
      // The nine depths repeat, so event 9 has depth 0 again. With the steps of 7 and 5 below,
      // which share no factor with 9 or each other, every mix of depth, kind and text form occurs
      // within 315 events.
      const std::int32_t depth = depths[static_cast<std::size_t>(i) % std::size(depths)];
      log.SetDepth(depth);
      const char* kind = i % 7 == 3 ? "document" : "command";
      if (i % 5 == 0) {
        log.Add(kind, std::string("ready text number ") + std::to_string(i) + " of a long log, not a short one");
        want.push_back({kind, "ready text number " + std::to_string(i) + " of a long log, not a short one", depth});
      } else {
        log.Add(kind, EventText::Formatted("insert % units at % in story %", i, -i, round));
        // The expected text is joined by hand and not with Formatted, so the two are made
        // independently. For i = 1 in round 0 it is "insert 1 units at -1 in story 0".
        want.push_back({kind, "insert " + std::to_string(i) + " units at " + std::to_string(-i) + " in story " +
                                  std::to_string(round), depth});
      }
      if (i == 1500) {
        // Events 0 to 1500 are in the log at this point, which makes 1501.
        ASSERT_EQ(log.Events().size(), 1501u);  // read halfway: the rest still comes
      }
    }
    const std::vector<HostEvent>& all = log.Events();
    ASSERT_EQ(all.size(), want.size());
    std::vector<std::string> documents;
    for (std::size_t i = 0; i < want.size(); ++i) {
      // These checks end the test at the first difference; otherwise one shifted event could
      // report thousands of failures.
      ASSERT_EQ(all[i].kind, want[i].kind) << i;
      ASSERT_EQ(all[i].text, want[i].text) << i;
      ASSERT_EQ(all[i].depth, want[i].depth) << i;
      if (want[i].kind == "document") documents.push_back(want[i].text);
    }
    EXPECT_EQ(log.Texts("document"), documents);
    log.Clear();
  }
  // Attached only after the clear, so the stream gets the one event below and nothing of the long
  // log.
  log.JsonLinesTo(&json);
  // Below -32768, so the JSON line and the read that follows must both carry a depth that 16 bits
  // can't hold.
  log.SetDepth(-40000);
  log.Add("alert", "deep");
  EXPECT_EQ(json.str(), "{\"kind\":\"alert\",\"text\":\"deep\",\"depth\":-40000}\n");
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].depth, -40000);
}

}  // namespace
