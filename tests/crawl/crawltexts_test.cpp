/*
 * Pins down the exact texts the crawl shows to the user: status-bar phase lines, error messages,
 * transfer status and error lines chosen by code, progress figures, log lines, and the sanitisers
 * for file names and terminal output. Expected strings are compared whole, so any change to
 * wording, punctuation or spacing fails here. The file-name rows also check that ValidFileName
 * both returns and rewrites its argument, and that its result always passes IsValidFileName.
 */
#include "crawl/crawltexts.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace crawl;

namespace {

TEST(CrawlTexts, PhaseAndEndTexts)
{
    EXPECT_EQ(phaseCategoriesText(), QStringLiteral(u"状态栏: 正在获取网站资源类别..."));
    EXPECT_EQ(phaseTotalText(), QStringLiteral(u"状态栏: 正在获取资源总数..."));
    EXPECT_EQ(phaseFoldersText(), QStringLiteral(u"状态栏: 正在创建类别文件夹..."));
    EXPECT_EQ(phaseListText(), QStringLiteral(u"状态栏: 正在获取资源网址清单..."));
    EXPECT_EQ(phaseDownloadText(), QStringLiteral(u"状态栏: 正在下载资源..."));
    EXPECT_EQ(cancelledText(), QStringLiteral(u"状态栏: 下载任务取消."));
    EXPECT_EQ(finishedText(), QStringLiteral(u"状态栏: 下载任务已全部完成."));
    EXPECT_EQ(emptySaveFolderMessage(), QStringLiteral(u"下载地址不能为空!"));
    EXPECT_EQ(emptyCategoryMessage(), QStringLiteral(u"请选择下载类别!"));
    EXPECT_EQ(messageTitle(), QStringLiteral(u"错误提示"));
}

TEST(CrawlTexts, StatusAndErrorCodes)
{
    // Code 0 and code 7 share the text that out-of-range code -1 also gets.
    const char16_t *status[] = {u"未知状态...", u"开始会话...", u"连接服务器...", u"发送请求...",
                                u"请求成功...", u"开始接收数据...", u"下载结束...", u"未知状态..."};
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(statusText(code), QString::fromUtf16(status[code])) << code;
    EXPECT_EQ(statusText(-1), QStringLiteral(u"未知状态..."));

    // Codes 7 and 8 repeat the text of code 0.
    const char16_t *errors[] = {u"打开文件时出错...", u"会话失败...", u"连接服务器失败...", u"发送请求失败...",
                                u"下载被中止...", u"文件已经存在...", u"创建目录出错...", u"打开文件时出错...",
                                u"打开文件时出错..."};
    for (int code = 0; code <= 8; ++code)
        EXPECT_EQ(errorText(code), QString::fromUtf16(errors[code])) << code;
}

TEST(CrawlTexts, EveryBoundSaysWhichRuleEndedTheLoad)
{
    EXPECT_EQ(boundText(net::Bound::None), QString());
    QStringList texts;
    // Only None has no text. The five other bounds are each checked against the texts collected so
    // far, so no two of them may share a wording.
    for (const net::Bound bound : {net::Bound::PageSize, net::Bound::Deadline, net::Bound::SlowBody,
                                   net::Bound::FileSize, net::Bound::FreeSpace}) {
        EXPECT_FALSE(boundText(bound).isEmpty());
        EXPECT_FALSE(texts.contains(boundText(bound)));
        texts << boundText(bound);
    }
}

TEST(CrawlTexts, TransferStatusLineCountsFromOne)
{
    // The transfer index is zero-based and is shown plus one (2 becomes No.3, 40000 becomes
    // No.40001), followed by a space and the status text.
    EXPECT_EQ(transferStatusLine(2, statusText(2)), QStringLiteral(u"状态栏: No.3 连接服务器..."));
    EXPECT_EQ(transferStatusLine(11, errorText(4)), QStringLiteral(u"状态栏: No.12 下载被中止..."));
    EXPECT_EQ(transferStatusLine(40000, statusText(5)), QStringLiteral(u"状态栏: No.40001 开始接收数据..."));
}

TEST(CrawlTexts, ProgressPercent)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double size; double finished; int percent; };
    // The percent is finished/size×100, clamped to 0..100 and rounded half to even: 1/200 is 0.5
    // and gives 0, 3/200 is 1.5 and gives 2, 5/200 is 2.5 and gives 2, and 996/1000 rounds up to
    // 100. Size 0 gives 0 when nothing has arrived and 100 once data has, and an infinite size
    // gives 0.
    const Case cases[] = {
        {1000, 0, 0}, {1000, 500, 50}, {1000, 1000, 100},
        {1000, 1500, 100},  // more than announced: a full bar
        {1000, -10, 0},     // negative: an empty bar
        {200, 1, 0},        // 0.5 rounds to the even neighbour
        {200, 3, 2},        // 1.5 rounds to 2
        {200, 5, 2},        // 2.5 rounds to 2
        {1000, 996, 100},
        {0, 0, 0},          // nothing announced, nothing received
        {0, 10, 100},       // nothing announced, data arrived
        {1, 0, 0},          // size 1 (not announced as a number)
        {inf, 5, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progressPercent(c.size, c.finished), c.percent) << c.size << " " << c.finished;
}

TEST(CrawlTexts, ProgressTextUsesShortSizes)
{
    // The layout is finished/size(speed bytes/S). 1024 bytes and more are shown in KB with two
    // decimals, while 532 stays in bytes.
    EXPECT_EQ(progressText(2048, 1024, 532), QStringLiteral("1.00 KB/2.00 KB(532 bytes/S)"));
    EXPECT_EQ(progressText(0, 0, 0), QStringLiteral("0 bytes/0 bytes(0 bytes/S)"));
    // A size that cannot be formatted leaves its part empty.
    EXPECT_EQ(progressText(1e12, 10, 10), QStringLiteral("10 bytes/(10 bytes/S)"));
}

TEST(CrawlTexts, OverallAndLogLines)
{
    EXPECT_EQ(overallText(1, 32), QStringLiteral("1/32"));
    EXPECT_EQ(overallText(40000, 40000), QStringLiteral("40000/40000"));
    // A log line is the time as zero-padded [hh:mm:ss], then the name, a space and the text; an
    // empty name still keeps the space.
    EXPECT_EQ(logLine(QTime(9, 5, 7), QStringLiteral(u"数据库_连接"), packageOkText()),
              QStringLiteral(u"[09:05:07]数据库_连接 资源下载成功!"));
    EXPECT_EQ(logLine(QTime(23, 59, 0), QStringLiteral("x"), imageFailedText()),
              QStringLiteral(u"[23:59:00]x 图片下载失败!"));
    EXPECT_EQ(logLine(QTime(0, 0, 0), QString(), packageFailedText()), QStringLiteral(u"[00:00:00] 资源下载失败!"));
    EXPECT_EQ(imageOkText(), QStringLiteral(u"图片下载成功!"));
}

TEST(CrawlTexts, ValidFileName)
{
    struct Case { const char16_t *name; const char16_t *valid; bool wasValid; };
    const Case cases[] = {
        {u"plain name.v2", u"plain name.v2", true},
        {u"a/b:c，d", u"a_b_c_d", false},
        {u"*[\\/:*?\"<|>]*、，", u"_______________", false},
        {u"甲、乙，丙", u"甲_乙_丙", true},   // 、 and ， are replaced but do not make a name invalid
        {u"[tag] x", u"_tag_ x", true},
        {u"..", u"..", true},
        {u"", u"", true},
    };
    for (const Case &c : cases) {
        QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(IsValidFileName(name), c.wasValid) << name.toStdString();
        const QString result = ValidFileName(name);
        EXPECT_EQ(result, QString::fromUtf16(c.valid));
        EXPECT_EQ(name, result); // changed in place as well
        EXPECT_TRUE(IsValidFileName(result));
    }
}

} // namespace

TEST(CrawlTexts, TerminalSafeReplacesEveryControlCharacter)
{
    // Each C0 control, DEL, each C1 code from 0x80 to 0x9f, and the line and paragraph separators
    // become one U+FFFD apiece, so "\r\n" becomes two. 0xa0 and printable text stay as they are.
    const QChar r = QChar::ReplacementCharacter;
    struct Case { QString text; QString safe; };
    const Case cases[] = {
        {QStringLiteral(u"标题 v1.2 ~"), QStringLiteral(u"标题 v1.2 ~")},
        {QStringLiteral("a\x1b[31mb"), QStringLiteral("a") + r + QStringLiteral("[31mb")},
        {QStringLiteral("x\r\ny\tz"), QStringLiteral("x") + r + r + QStringLiteral("y") + r + QStringLiteral("z")},
        {QString(QChar(0x7f)) + QChar(0x80) + QChar(0x9b) + QChar(0x9f) + QChar(0xa0), QString(4, r) + QChar(0xa0)},
        {QString(QChar(0x2028)) + QChar(0x2029) + QChar(0), QString(3, r)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(terminalSafe(c.text), c.safe);
}
