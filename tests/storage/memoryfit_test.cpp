#include "bookfolder.h"
#include "memoryfit.h"
#include "sysfile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace orinote {
namespace {

using test::BookFolder;
using test::ReadBytes;
using test::WriteBytes;

// Plays a machine with this much memory left for the length of a test.
class SmallMachine {
public:
    explicit SmallMachine(qint64 bytes) { sys::SetAvailableMemoryForTests(bytes); }
    ~SmallMachine() { sys::SetAvailableMemoryForTests(-1); }
    SmallMachine(const SmallMachine &) = delete;
    SmallMachine &operator=(const SmallMachine &) = delete;
};

constexpr qint64 kMiB = 1 << 20;

struct FitCase {
    const char *name;
    std::function<void(const QString &path)> make;  // the third column's file
    qint64 available;
    bool refused;
};

// A load compares what the files would take with the memory there is, and
// reads nothing at all when they would not fit: a file far too large from
// its size alone, one whose rows cost more than its bytes once counted.
class MemoryFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(MemoryFitTest, ALoadThatCannotFitReadsNothingAndNamesTheFile)
{
    const FitCase &c = GetParam();
    BookFolder folder;
    c.make(folder.file(2));
    const qint64 size = QFileInfo(folder.file(2)).size();
    Book book(MainBookColumns(), folder.dir());
    book.appendRow(QStringList(7, QStringLiteral("before")));
    LoadOutcome outcome;
    {
        SmallMachine machine(c.available);
        outcome = book.load();
    }
    if (!c.refused) {
        EXPECT_FALSE(outcome.tooLarge.has_value());
        EXPECT_EQ(outcome.columnsRead, 7);
        return;
    }
    ASSERT_TRUE(outcome.tooLarge.has_value());
    EXPECT_EQ(outcome.tooLarge->fileName, "net3.data");
    EXPECT_EQ(outcome.tooLarge->bytes, size);
    EXPECT_EQ(outcome.columnsRead, 0);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(book.values(k), QStringList({"before"})) << "the lists are left as they were";
}

INSTANTIATE_TEST_SUITE_P(
    Files, MemoryFitTest,
    testing::Values(
        FitCase{"SparseFileLargerThanMemory", [](const QString &p) { QFile(p).resize(64 * kMiB); }, 32 * kMiB, true},
        FitCase{"LoneCrsCostMoreThanTheirBytes",
                [](const QString &p) { WriteBytes(p, QByteArray(2 * kMiB, '\r')); }, 12 * kMiB, true},
        FitCase{"OrdinaryRowsThatFit",
                [](const QString &p) { WriteBytes(p, QByteArray(2 * kMiB, 'a').prepend('"').append("\"\r\n")); },
                16 * kMiB, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A file too large to load is still a file of the book: the next save puts
// it, whole and unread, into the history, from where it comes back.
TEST(MemoryFit, ASaveAfterARefusedLoadKeepsTheFileWholeInTheHistory)
{
    BookFolder folder;
    QFile big(folder.file(2));
    ASSERT_TRUE(big.resize(64 * kMiB));
    const QByteArray bytes = ReadBytes(folder.file(2));
    Book book(MainBookColumns(), folder.dir());
    {
        SmallMachine machine(32 * kMiB);
        ASSERT_TRUE(book.load().tooLarge.has_value());
        book.appendRow(QStringList(7, QStringLiteral("x")));
        ASSERT_FALSE(book.save().has_value());
    }
    EXPECT_EQ(ReadBytes(folder.file(2)), EncodeColumn(QStringList{"x"}));
    const std::vector<KeptVersion> versions = folder.files().versions();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(folder.files().store().verify(versions.front()), 0);
    ASSERT_FALSE(folder.files().restore(versions.front().number).has_value());
    EXPECT_TRUE(ReadBytes(folder.file(2)) == bytes) << "the large file came back byte for byte";
}

TEST(MemoryFit, SizesReadAsAPersonWouldSayThem)
{
    EXPECT_EQ(SizeText(100), QStringLiteral("100 バイト"));
    EXPECT_EQ(SizeText(10 * 1024), QStringLiteral("10.0 KB"));
    EXPECT_EQ(SizeText(qint64(2) << 30), QStringLiteral("2.0 GB"));
    EXPECT_EQ(SizeText(qint64(1536) << 20), QStringLiteral("1.5 GB"));
}

}  // namespace
}  // namespace orinote
