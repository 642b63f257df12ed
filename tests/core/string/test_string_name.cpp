/*
 * Checks StringName interning: equal text, whether from a C string or a String, resolves to one
 * shared table entry. That entry counts its references and, separately, its static references.
 * Empty text holds no entry, names order by their text, and threads that intern the same names get
 * the same entries. StringNameTestAccess reads the entry pointer and both counts, which the public
 * interface does not expose. Most tests use a fixture that sets up a fresh table for each test;
 * the lifecycle tests call setup and cleanup themselves to cover use before setup, setup twice,
 * use after cleanup and the listing of orphans at cleanup.
 */
#include "core/os/os.h"
#include "core/string/string_name.h"
#include "platform/macos/os_host.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Reads the entry of a name; the counts are not part of the public interface.
class StringNameTestAccess {
public:
    // Null for a name that holds no entry.
    static const void *entry(const StringName &p_name) { return p_name._data; }
    static uint32_t refcount(const StringName &p_name) { return p_name._data->refcount.get(); }
    static uint32_t static_count(const StringName &p_name) { return p_name._data->static_count.get(); }
};

namespace {

// Every test runs against a fresh table.
class StringNameTest : public testing::Test {
protected:
    // Setting up and cleaning up around each test keeps counts and entries from one test out of
    // the next.
    void SetUp() override { StringName::setup(); }
    void TearDown() override { StringName::cleanup(); }
};

} // namespace

// Four ways of making empty text, including the terminator-only String, all give a name with no
// entry.
TEST_F(StringNameTest, EmptyNamesHoldNoEntry) {
    const StringName from_empty_cstr("");
    const StringName from_null(static_cast<const char *>(nullptr));
    const StringName from_empty_string{String()};
    String terminator_only;
    terminator_only.append_utf8("", 0);
    const StringName from_terminator_only(terminator_only);
    for (const StringName *name : {&from_empty_cstr, &from_null, &from_empty_string, &from_terminator_only}) {
        EXPECT_TRUE(name->is_empty());
        EXPECT_EQ(StringNameTestAccess::entry(*name), nullptr);
        EXPECT_TRUE(*name == "");
        EXPECT_TRUE(*name == String());
        EXPECT_TRUE(*name == terminator_only);
        // 5381 is the djb2 starting value, which an empty String also hashes to.
        EXPECT_EQ(name->hash(), 5381u);
        EXPECT_EQ(*name, StringName());
    }
    EXPECT_EQ(StringName::get_empty_hash(), 5381u);
}

TEST_F(StringNameTest, CStringAndStringShareOneEntry) {
    const StringName from_cstr("abc");
    const StringName from_string(String("abc"));
    EXPECT_EQ(StringNameTestAccess::entry(from_cstr), StringNameTestAccess::entry(from_string));
    EXPECT_EQ(from_cstr, from_string);
    // Two live names share the entry, so its count is 2. Neither was marked static.
    EXPECT_EQ(StringNameTestAccess::refcount(from_cstr), 2u);
    EXPECT_EQ(StringNameTestAccess::static_count(from_cstr), 0u);
    // The name's hash is the hash of its text.
    EXPECT_EQ(from_cstr.hash(), String("abc").hash());
    EXPECT_TRUE(from_cstr == "abc");
    EXPECT_TRUE("abc" == from_cstr);
    EXPECT_TRUE(String("abc") == from_cstr);
    EXPECT_TRUE(from_cstr != "abd");
    EXPECT_EQ(String(from_cstr), "abc");

    // Interning from a String shares its buffer.
    const String text = "shared text";
    const StringName shared(text);
    // Interning from a String keeps that String's buffer, so both pointers are equal.
    EXPECT_EQ(String(shared).ptr(), text.ptr());
}

TEST_F(StringNameTest, CStringsAreLatin1) {
    // A C string is read as Latin-1, so these two bytes stay two characters, unlike the decoded é,
    // which equals "\xe9".
    const StringName bytes("\xc3\xa9");
    const StringName decoded(String::utf8("\xc3\xa9"));
    EXPECT_NE(bytes, decoded);
    EXPECT_EQ(String(bytes).length(), 2);
    EXPECT_TRUE(decoded == "\xe9");
}

TEST_F(StringNameTest, CopiesAndReleases) {
    StringName a("name");
    {
        const StringName b = a;
        StringName c;
        c = b;
        // a, b and c hold the entry, so its count is 3. Self-assignment leaves the count
        // unchanged.
        EXPECT_EQ(StringNameTestAccess::refcount(a), 3u);
        c = c;
        EXPECT_EQ(StringNameTestAccess::refcount(a), 3u);
    }
    EXPECT_EQ(StringNameTestAccess::refcount(a), 1u);

    // A move hands over the reference without adding one, and leaves the source empty.
    StringName moved = std::move(a);
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(StringNameTestAccess::refcount(moved), 1u);

    moved.unref();
    EXPECT_TRUE(moved.is_empty());
    // The last release freed the entry; interning again starts a new one.
    const StringName again("name");
    EXPECT_EQ(StringNameTestAccess::refcount(again), 1u);
}

TEST_F(StringNameTest, StaticReferences) {
    const StringName first("static name", true);
    const StringName second(String("static name"), true);
    const StringName plain("static name");
    // Both static names count in the total and in the static count: 3 in all, 2 static.
    EXPECT_EQ(StringNameTestAccess::refcount(plain), 3u);
    EXPECT_EQ(StringNameTestAccess::static_count(plain), 2u);

    StringTestReports reports;
    StringName lone("lonely static", true);
    // Releasing the only reference of a static name reports a BUG line with the name's text.
    lone.unref();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].error, "BUG: Unreferenced static string to 0: lonely static");
    EXPECT_EQ(reports.reports[0].function, "unref");
}

TEST_F(StringNameTest, OrderIsTextOrder) {
    const StringName b("b");
    const StringName a("a");
    const StringName ab("ab");
    // Order is by text: a prefix comes first, "ab" comes before "b", and the empty name comes
    // before every other name.
    EXPECT_TRUE(a < ab);
    EXPECT_TRUE(ab < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(StringName() < a);
    EXPECT_FALSE(a < a);
}

// Eight threads each intern 500 names four times. Clearing the vector before each round releases
// the names from the previous round.
TEST_F(StringNameTest, ConcurrentInterningAgrees) {
    constexpr int thread_count = 8;
    constexpr int name_count = 500;
    std::vector<std::vector<StringName>> names(thread_count);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < thread_count; t++) {
        threads.emplace_back([&, t]() {
            // Each thread spins until go is set, so that all of them intern at the same time.
            while (!go.load()) {
            }
            for (int round = 0; round < 4; round++) {
                names[t].clear();
                for (int i = 0; i < name_count; i++) {
                    names[t].push_back(StringName(String("name_") + itos(i)));
                }
            }
        });
    }
    go = true;
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int i = 0; i < name_count; i++) {
        for (int t = 1; t < thread_count; t++) {
            // Equal text from every thread must resolve to an equal name.
            ASSERT_EQ(names[t][i], names[0][i]);
        }
        // Only the last round's names are still alive, one per thread, so the count must be
        // exactly eight.
        ASSERT_EQ(StringNameTestAccess::refcount(names[0][i]), uint32_t(thread_count));
    }
}

// Runs without the fixture so that it controls setup and cleanup itself.
TEST(StringNameLifecycle, UseOutsideSetupReports) {
    StringTestReports reports;
    const StringName before("early");
    EXPECT_TRUE(before.is_empty());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].error, "Condition \"!configured\" is true.");
    EXPECT_EQ(reports.reports[0].function, "StringName");

    // The second setup finds the table already configured and reports.
    StringName::setup();
    StringName::setup();
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[1].error, "Condition \"configured\" is true.");
    StringName held("held");
    StringName::cleanup();

    // After cleanup, names are empty and destroying an old one does nothing.
    const StringName after(String("late"));
    EXPECT_TRUE(after.is_empty());
    ASSERT_EQ(reports.reports.size(), 3u);
    EXPECT_EQ(reports.reports[2].error, "Condition \"!configured\" is true.");

    // Copying or assigning a name whose entry cleanup freed reports and never reads the entry.
    const StringName copied(held);
    EXPECT_TRUE(copied.is_empty());
    StringName assigned;
    assigned = held;
    EXPECT_TRUE(assigned.is_empty());
    ASSERT_EQ(reports.reports.size(), 5u);
    EXPECT_EQ(reports.reports[3].function, "StringName");
    EXPECT_EQ(reports.reports[4].function, "unref");
    EXPECT_EQ(reports.reports[4].error, "Condition \"!configured\" is true.");
}

// Needs an OS for the verbose flag, and output marked ready so that the listing is printed.
TEST(StringNameLifecycle, CleanupListsOrphansWhenVerbose) {
    OS_Host os;
    os.set_stdout_verbose(true);
    const bool saved_ready = CoreGlobals::print_ready;
    CoreGlobals::print_ready = true;

    StringName::setup();
    const StringName orphan("orphan");
    const StringName kept_static("kept", true);
    StringTestPrints prints;
    // Only the plain name is listed. The name held only by a static reference is neither listed
    // nor counted.
    StringName::cleanup();
    EXPECT_EQ(prints.take(),
              "Orphan StringName: orphan (static: 0, total: 1)\nStringName: 1 unclaimed string names at exit.\n");

    // Quiet when verbose output is off.
    os.set_stdout_verbose(false);
    StringName::setup();
    const StringName quiet("quiet");
    StringTestPrints quiet_prints;
    StringName::cleanup();
    EXPECT_EQ(quiet_prints.take(), "");
    CoreGlobals::print_ready = saved_ready;
}
