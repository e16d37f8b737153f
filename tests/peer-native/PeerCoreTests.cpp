// The reference service's window-free logic: the numbers of its settings, the log pane and the log's texts.
#include <gtest/gtest.h>

#include <string>

#include "peer/core/PeerCore.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c < 128 ? static_cast<char>(c) : '#';
    }
    return out;
}

TEST(PeerSettings, PortsAndIntervalsAreCheckedDecimalNumbers) {
    EXPECT_EQ(ParsePort(u"44450"), 44450);
    EXPECT_EQ(ParsePort(u"65535"), 65535);
    for (const std::u16string_view bad : {u"0", u"65536", u"-1", u"0x10", u"", u"4445a", u" 1"}) {
        EXPECT_FALSE(ParsePort(bad)) << Narrow(bad);
    }
    EXPECT_EQ(ParseIntervalMs(u"2000"), 2000u);
    EXPECT_EQ(ParseIntervalMs(u"100"), 100u);
    for (const std::u16string_view bad : {u"99", u"0", u"3600001", u"", u"1e3"}) {
        EXPECT_FALSE(ParseIntervalMs(bad)) << Narrow(bad);
    }
}

TEST(LogPane, KeepsTheNewestLinesThatFit) {
    LogRing ring(20);
    ring.Add(u"aaaa");   // 4
    ring.Add(u"bbbbbb"); // 4+2+6 = 12
    ring.Add(u"cccccc"); // 12+2+6 = 20: still fits exactly
    EXPECT_EQ(ring.Text(), u"aaaa\r\nbbbbbb\r\ncccccc");
    ring.Add(u"d"); // 23 -> drop "aaaa": 23-6 = 17
    EXPECT_EQ(ring.Text(), u"bbbbbb\r\ncccccc\r\nd");
    ring.Add(u"eeeeeeeeeeeeeeeeee"); // 18 alone; everything older goes
    EXPECT_EQ(ring.Text(), u"eeeeeeeeeeeeeeeeee");
    ring.Add(std::u16string(30, u'f'));
    EXPECT_EQ(ring.Text(), std::u16string(20, u'f'));
    EXPECT_EQ(ring.LineCount(), 1u);
}

TEST(LogPane, AFullPaneStillFitsOneDatagram) {
    const std::u16string_view tag = u"LOGMEMO:";
    LogRing ring(PaneTextCapacity(tag));
    std::u16string newest;
    for (int i = 0; i < 2000; ++i) {
        newest = ClockText(23, 59, i % 60) + u" Bilinmeyen komut yok say\u0131ld\u0131: " +
                 ToDecimal(static_cast<unsigned>(i));
        ring.Add(newest);
        const std::u16string message = BuildTextMessage(tag, ring.Text());
        ASSERT_LE(message.size() + kSaltLength, kMaxDatagramBytes);
    }
    const std::u16string text = ring.Text();
    EXPECT_EQ(text.substr(text.size() - newest.size()), newest);
    // Full means full: one more line of this length would not fit.
    EXPECT_GT(text.size() + 2 + newest.size(), PaneTextCapacity(tag));
}

TEST(PeerMessages, ReceivedTextIsQuotedPrintableAndShort) {
    EXPECT_EQ(QuoteForLog(u"CALISTIR:NOBODY:", 40), u"CALISTIR:NOBODY:");
    EXPECT_EQ(QuoteForLog(std::u16string_view(u"a\r\n\u011F\u0000b", 6), 40), u"a????b");
    EXPECT_EQ(QuoteForLog(u"abcdef", 3), u"abc\u2026");
}

TEST(DayChange, OnlyAChangedDateIsANewDay) {
    DayWatch watch;
    EXPECT_FALSE(watch.IsNewDay(2026, 12, 31));
    EXPECT_FALSE(watch.IsNewDay(2026, 12, 31));
    EXPECT_TRUE(watch.IsNewDay(2027, 1, 1));
    EXPECT_FALSE(watch.IsNewDay(2027, 1, 1));
    EXPECT_TRUE(watch.IsNewDay(2026, 12, 31)); // the clock set back is a new day too
}

} // namespace
