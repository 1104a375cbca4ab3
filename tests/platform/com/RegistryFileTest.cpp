// Tests of the registry text format: escaping, exact output, round trips and
// rejection of damaged files.
#include "platform/com/RegistryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace com::registry {
namespace {

// Each row is used in both directions: raw must escape to exactly escaped, and escaped must decode
// back to raw.
struct EscapeCase {
    const char* label;
    std::string raw;
    std::string escaped;
};

TEST(RegistryFileTest, EscapesSpecialBytesOnly)
{
    // Control bytes, DEL, backslash, equals and percent become % plus two upper-case hex digits,
    // while UTF-8 bytes pass through. The letter e is spelled \x65 because a C++ hex escape takes
    // every hex digit that follows, so \x9Fe would be read as one oversized escape.
    const std::vector<EscapeCase> cases = {
        {"plain", "InprocServer32", "InprocServer32"},
        {"backslash", "a\\b", "a%5Cb"},
        {"equals", "x=y", "x%3Dy"},
        {"newline", "line\nbreak", "line%0Abreak"},
        {"carriage return", "a\rb", "a%0Db"},
        {"percent", "100%", "100%25"},
        {"tab", "a\tb", "a%09b"},
        {"delete", "a\x7f", "a%7F"},
        {"utf8 kept", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93"},
        {"space and colon kept", "a b:c", "a b:c"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(escapeRegistryText(c.raw), c.escaped);
        std::string back;
        ASSERT_TRUE(unescapeRegistryText(c.escaped, back));
        EXPECT_EQ(back, c.raw);
    }
}

TEST(RegistryFileTest, EveryByteRoundTrips)
{
    std::string all;
    // An int counter is needed to reach 256, which an unsigned char never could. NUL goes last, so
    // code that stopped at a terminator would lose exactly that byte and fail the comparison.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    all += '\0';
    const std::string escaped = escapeRegistryText(all);
    // These three bytes structure the file: a newline ends a record, a backslash separates path
    // components and an equals sign ends a value name. One left raw inside a name would shift
    // those boundaries.
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\\'), std::string::npos);
    EXPECT_EQ(escaped.find('='), std::string::npos);
    std::string back;
    ASSERT_TRUE(unescapeRegistryText(escaped, back));
    EXPECT_EQ(back, all);
}

TEST(RegistryFileTest, RejectsMalformedEscapes)
{
    // The cases cover a percent sign with no digits or one digit after it, and a non-hex character
    // in the first or second digit position.
    for (const char* bad : {"%", "%4", "a%", "%G0", "%0g", "abc%zz"}) {
        SCOPED_TRACE(bad);
        std::string out;
        EXPECT_FALSE(unescapeRegistryText(bad, out));
    }
    std::string out;
    // Decoding takes hex digits of either case, though escaping writes upper case only. 0x4A is J.
    EXPECT_TRUE(unescapeRegistryText("%4a%4A", out));
    EXPECT_EQ(out, "JJ");
}

TEST(RegistryFileTest, WritesTheDocumentedFormat)
{
    RegistryTree tree;
    // ensureSubkey returns the child node, so calls chain downwards; InprocServer32 ends up three
    // levels below the hive.
    RegistryKeyNode& clsid = tree.hive("HKEY_CLASSES_ROOT")->ensureSubkey("CLSID");
    RegistryKeyNode& server = clsid.ensureSubkey("{ABC}").ensureSubkey("InprocServer32");
    server.setValue("", RegistryValue::string("/usr/lib/libx.so"));
    server.setValue("ThreadingModel", RegistryValue::string("Both"));
    server.setValue("Count", RegistryValue::dwordValue(0x2A));
    server.setValue("Path", RegistryValue::expandString("%HOME%\\x"));
    server.setValue("Blob", RegistryValue::binaryValue({0x00, 0xAB, 0xFF}));
    tree.hive("HKCU")->ensureSubkey("a=b\\c");

    // All three hives are written in a fixed order, even the untouched HKEY_LOCAL_MACHINE, and
    // HKCU appears under its long name. Values come out sorted by name, so Blob precedes Count
    // although it was set later. A dword is padded to eight lower-case digits, 0x2A giving
    // 0000002a, and the default value has nothing before its equals sign.
    const std::string expected =
        "vurno-com-registry 1\n"
        "K HKEY_CLASSES_ROOT\n"
        "K HKEY_CLASSES_ROOT\\CLSID\n"
        "K HKEY_CLASSES_ROOT\\CLSID\\{ABC}\n"
        "K HKEY_CLASSES_ROOT\\CLSID\\{ABC}\\InprocServer32\n"
        "V =sz:/usr/lib/libx.so\n"
        "V Blob=binary:00abff\n"
        "V Count=dword:0000002a\n"
        "V Path=expand_sz:%25HOME%25%5Cx\n"
        "V ThreadingModel=sz:Both\n"
        "K HKEY_LOCAL_MACHINE\n"
        "K HKEY_CURRENT_USER\n"
        "K HKEY_CURRENT_USER\\a%3Db%5Cc\n"
        "end\n";
    EXPECT_EQ(serializeRegistry(tree), expected);

    RegistryTree parsed;
    ASSERT_EQ(parseRegistry(expected, parsed), RegistryError::Ok);
    EXPECT_TRUE(parsed == tree);
}

TEST(RegistryFileTest, TreeWithAwkwardNamesRoundTrips)
{
    RegistryTree tree;
    // Several names imitate the format itself: "K x", "V y" and "end" look like records, and
    // "pct%41" would come back as "pctA" if its percent sign were not escaped. The outer spaces
    // are lost if a parser trims lines.
    const std::vector<std::string> names = {"back\\slash", "eq=ual", "new\nline", "pct%41", "Gr\xC3\xBC\xC3\x9F\x65",
                                            " lead",       "trail ", "K x",       "V y",    "end"};
    RegistryKeyNode* node = tree.hive("HKEY_LOCAL_MACHINE");
    for (const auto& n : names) {
        // Each key is nested in the previous one, so the deepest K line holds all the names in one
        // path.
        node = &node->ensureSubkey(n);
        node->setValue(n, RegistryValue::string(n + "\n" + n));
        // The one-letter prefixes keep the four value names in a key distinct; without them the
        // later calls would overwrite the first value.
        node->setValue("d" + n, RegistryValue::dwordValue(0xFFFFFFFFu));
        node->setValue("b" + n, RegistryValue::binaryValue({}));
        node->setValue("e" + n, RegistryValue::expandString(""));
    }
    const std::string text = serializeRegistry(tree);
    RegistryTree parsed;
    std::string message;
    ASSERT_EQ(parseRegistry(text, parsed, &message), RegistryError::Ok) << message;
    EXPECT_TRUE(parsed == tree);
    // Equal trees must also give equal bytes, so writing a loaded file again changes nothing in
    // it.
    EXPECT_EQ(serializeRegistry(parsed), text);
}

TEST(RegistryFileTest, EmptyTextIsAnEmptyStore)
{
    RegistryTree tree;
    // The target starts with a key so that the check can tell replacing the tree from merging into
    // it. Empty text is Ok even though it has neither header nor end line.
    tree.hive("HKCR")->ensureSubkey("x");
    ASSERT_EQ(parseRegistry("", tree), RegistryError::Ok);
    EXPECT_TRUE(tree == RegistryTree());
}

struct CorruptCase {
    const char* label;
    std::string text;
};

TEST(RegistryFileTest, RejectsDamagedFilesAndKeepsTheTree)
{
    const std::string head = "vurno-com-registry 1\nK HKEY_CLASSES_ROOT\n";
    // Most rows append one bad piece to a valid head. The end line reveals truncation, and it
    // counts only with its newline and with nothing after it. HKCR is refused here although hive()
    // accepts it: files carry long hive names only.
    const std::vector<CorruptCase> cases = {
        {"no header", "K HKEY_CLASSES_ROOT\nend\n"},
        {"other version", "vurno-com-registry 2\nend\n"},
        {"missing end", head},
        {"truncated last line", head + "V a=sz:x\nen"},
        {"no final newline", head + "end"},
        {"text after end", head + "end\nK HKEY_CLASSES_ROOT\\x\n"},
        {"value before key", "vurno-com-registry 1\nV a=sz:x\nend\n"},
        {"unknown record", head + "X something\nend\n"},
        {"blank line", head + "\nend\n"},
        {"unknown hive", "vurno-com-registry 1\nK HKEY_USERS\nend\n"},
        {"short hive alias", "vurno-com-registry 1\nK HKCR\nend\n"},
        {"empty path component", head + "K HKEY_CLASSES_ROOT\\\\x\nend\n"},
        {"bad escape in key", head + "K HKEY_CLASSES_ROOT\\a%zz\nend\n"},
        {"value without equals", head + "V asz:x\nend\n"},
        {"value without type", head + "V a=x\nend\n"},
        {"unknown type", head + "V a=qword:00\nend\n"},
        {"short dword", head + "V a=dword:0000002\nend\n"},
        {"non-hex dword", head + "V a=dword:0000002g\nend\n"},
        {"odd binary", head + "V a=binary:abc\nend\n"},
        {"non-hex binary", head + "V a=binary:zz\nend\n"},
        {"bad escape in text", head + "V a=sz:50%\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryTree tree;
        // The tree holds data before the parse, so a parser that cleared or partly filled it
        // before finding the error would change the serialized text.
        tree.hive("HKCU")->ensureSubkey("Keep").setValue("v", RegistryValue::dwordValue(7));
        const std::string before = serializeRegistry(tree);
        std::string message;
        EXPECT_EQ(parseRegistry(c.text, tree, &message), RegistryError::CorruptFile);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(serializeRegistry(tree), before);
    }
}

// `depth` keys named "k" below HKEY_CURRENT_USER, the last one holding a value.
std::string chainFile(std::size_t depth)
{
    // The K line is left without its newline so that the loop can extend its path; depth 2 gives
    // HKEY_CURRENT_USER\k\k.
    std::string text = "vurno-com-registry 1\nK HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i) {
        text += "\\k";
    }
    return text + "\nV v=dword:00000001\nend\n";
}

TEST(RegistryFileTest, KeysNestedPastTheCapMakeTheFileCorrupt)
{
    // The first depth is the smallest one refused; the second is far beyond it and must fail with
    // the same message, not by exhausting the stack.
    for (const std::size_t depth : {kRegistryMaxKeyDepth + 1, std::size_t{265000}}) {
        SCOPED_TRACE(depth);
        RegistryTree tree;
        tree.hive("HKCU")->ensureSubkey("Keep");
        std::string message;
        EXPECT_EQ(parseRegistry(chainFile(depth), tree, &message), RegistryError::CorruptFile);
        EXPECT_EQ(message, "line 2: key nested deeper than 512 levels");
        EXPECT_NE(tree.hive("HKCU")->findSubkey("Keep"), nullptr) << "the tree is left as it was";
    }
}

// At the cap a file still loads, and is written back with one line per key, each naming the
// whole path: 513 K lines whose lengths grow by 2 bytes a level (the bound the format gives).
TEST(RegistryFileTest, KeyAtTheCapLoadsAndIsWrittenWithEveryParent)
{
    RegistryTree tree;
    std::string message;
    ASSERT_EQ(parseRegistry(chainFile(kRegistryMaxKeyDepth), tree, &message), RegistryError::Ok) << message;
    const std::string text = serializeRegistry(tree);
    std::size_t keyLines = 0;
    std::size_t longest = 0;
    // Walks the text line by line: eol is the newline ending the line that starts at pos, so eol -
    // pos is the length without it.
    for (std::size_t pos = 0, eol = 0; (eol = text.find('\n', pos)) != std::string::npos; pos = eol + 1) {
        if (text.compare(pos, 2, "K ") == 0) {
            ++keyLines;
            longest = std::max(longest, eol - pos);
        }
    }
    EXPECT_EQ(keyLines, kRegistryMaxKeyDepth + 3);  // the chain below HKCU, and the three hives
    // Each level adds the two bytes of "\k", so with a cap of 512 the longest line is 19 + 1024 =
    // 1043 bytes.
    EXPECT_EQ(longest, std::string("K HKEY_CURRENT_USER").size() + 2 * kRegistryMaxKeyDepth);
    RegistryTree back;
    ASSERT_EQ(parseRegistry(text, back, &message), RegistryError::Ok) << message;
    EXPECT_TRUE(back == tree);
}

// Trees built in memory are not bound by the file's cap: one 265,000 keys deep is compared and
// freed without a stack frame per level (it used to overflow the stack as it was freed).
TEST(RegistryFileTest, VeryDeepTreeIsComparedAndFreedWithoutRecursion)
{
    constexpr std::size_t depth = 265000;
    // The tree is returned through a unique_ptr so that the test decides when it is freed. The
    // constexpr depth needs no capture.
    auto chain = [] {
        auto tree = std::make_unique<RegistryTree>();
        RegistryKeyNode* node = tree->hive("HKLM");
        for (std::size_t i = 0; i < depth; ++i) {
            node = &node->ensureSubkey("k");
        }
        node->setValue("v", RegistryValue::dwordValue(1));
        return tree;
    };
    auto first = chain();
    auto second = chain();
    EXPECT_TRUE(*first == *second);
    // Walks down in a loop to change only the deepest value, so the comparison has to reach the
    // last level to find the difference.
    RegistryKeyNode* node = second->hive("HKLM");
    for (std::size_t i = 0; i < depth; ++i) {
        node = node->findSubkey("k");
    }
    node->setValue("v", RegistryValue::dwordValue(2));
    EXPECT_FALSE(*first == *second);
    // Resetting here runs both destructors inside the test body, after the comparisons.
    first.reset();
    second.reset();
}

}  // namespace
}  // namespace com::registry
