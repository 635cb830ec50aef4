/*
 * Checks reading and writing of sound banks against bytes assembled by hand. Small builders nest
 * from the inside out: properties go into items, items into the List property, that into an
 * object, and the object into a signed stream within a resource. Reading tests compare the
 * resulting WaveItem values, the writing test compares raw bytes, and the damage tests look at the
 * error. The last test repeats the main outcomes through a real file, where the messages must also
 * name the path.
 */
#include "sound/bank/sound_bank_file.h"

#include "sound/bank/bank_error.h"
#include "stream_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarvika {

// Waves print as their size only.
void PrintTo(const WaveItem& item, std::ostream* os)
{
    *os << "{" << item.name << ", looped " << item.looped << ", max " << item.maxPlayingCount << ", "
        << item.wave.size() << " wave bytes}";
}

namespace {

using Parts = std::initializer_list<std::vector<std::uint8_t>>;

// The value must already start with its type byte, since nothing is added between it and the name.
std::vector<std::uint8_t> prop(std::string_view name, const Bytes& value)
{
    return Bytes().shortString(name).raw(value.data).data;
}

// 0x01 opens the property list and the zero closes it: the zero stands where the length of the
// next property name would be, so an empty name means the end. A part may hold several properties
// joined together.
std::vector<std::uint8_t> item(Parts props)
{
    Bytes b;
    b.u8({0x01});
    for (const auto& p : props) b.raw(p);
    return b.u8({0}).data;
}

// The type byte 0x0E starts a collection. Items follow without a count, and a zero in place of the
// next item ends it.
std::vector<std::uint8_t> listProp(Parts items)
{
    Bytes b;
    b.shortString("List").u8({0x0E});
    for (const auto& i : items) b.raw(i);
    return b.u8({0}).data;
}

// An object without the signature: optional prefix, names, properties and children.
std::vector<std::uint8_t> object(std::string_view className, std::string_view name, Parts props, Parts children = {})
{
    Bytes b;
    b.shortString(className).shortString(name);
    for (const auto& p : props) b.raw(p);
    // Ends the properties. It is needed even when there are none, because the children start right
    // after it.
    b.u8({0});
    for (const auto& c : children) b.raw(c);
    // Ends the children, in the same way as the zero above ends the properties.
    return b.u8({0}).data;
}

// The signature stands once, before the root object; child objects go without it.
std::vector<std::uint8_t> stream(const std::vector<std::uint8_t>& root)
{
    return Bytes().chars("TPF0").raw(root).data;
}

// The object name given here differs from the empty one that writeSoundBank produces, so the
// reading tests also show that the name does not matter.
std::vector<std::uint8_t> bank(Parts rootProps, Parts children = {})
{
    return resource(stream(object("TWaveCollectionComponent", "DXWaveList1", rootProps, children)));
}

const std::vector<std::uint8_t> kWave = smallWave();
// Has other samples than kWave, so a test that mixes up two items or keeps the wrong one of two
// waves fails.
const std::vector<std::uint8_t> kOtherWave = smallWave({0, 300, 600, 300, 0, -300});

// The order of the properties and the one-byte integer match what writeSoundBank produces. The
// byte-for-byte test relies on this, so a change here has to follow the writer.
std::vector<std::uint8_t> beepProps()
{
    return Bytes()
        .raw(prop("Name", Bytes().string("beep")))
        .raw(prop("Looped", Bytes().boolean(false)))
        .raw(prop("MaxPlayingCount", Bytes().int8(2)))
        .raw(prop("WAVE", Bytes().binary(kWave)))
        .data;
}

std::vector<std::uint8_t> beepItem()
{
    // The four properties are passed as one part, which gives the same bytes as passing them one
    // at a time.
    return item({beepProps()});
}

// What beepItem must read back as. It copies kWave during start-up, so it has to stay below it:
// globals in one source file are set up from top to bottom.
const WaveItem kBeep{"beep", false, 2, kWave};

// The bytes are not zero on purpose. If the reader skipped too few of them, a zero could pass for
// an end marker, while 0x55 is taken for a name length or a type and puts the reading out of step.
std::vector<std::uint8_t> filler(std::size_t count)
{
    return std::vector<std::uint8_t>(count, 0x55);
}

// One unknown value of every type, each spelled out as a writer would.
const struct {
    // Also used as a property name by richStream, so it must not be empty, since an empty name
    // ends the property list. It must not be the name of a property the reader knows either.
    const char* what;
    // Starts with the type byte. Lengths differ by type: the wide string counts 16-bit units, so 2
    // stands for four bytes, while the UTF-8 string counts bytes, so its single two-byte character
    // also gives 2. The long string has 300 bytes, too many for a one-byte length, and the binary
    // value has a zero inside that must not end it.
    std::vector<std::uint8_t> value;
} kUnknownValues[] = {
    {"null", {0x00}},
    {"nested list", Bytes().u8({0x01}).int8(5).u8({0x01}).string("a").u8({0x00}).boolean(true).u8({0x00}).data},
    {"int8", Bytes().int8(-1).data},
    {"int16", Bytes().int16(0x1234).data},
    {"int32", Bytes().int32(-5).data},
    {"extended", Bytes().u8({0x05}).raw(filler(10)).data},
    {"string", Bytes().string("abc").data},
    {"ident", Bytes().u8({0x07}).shortString("clWindow").data},
    {"false", {0x08}},
    {"true", {0x09}},
    {"binary", Bytes().binary({1, 0, 2}).data},
    {"set", Bytes().u8({0x0B}).shortString("fsBold").shortString("fsItalic").u8({0}).data},
    {"long string", Bytes().u8({0x0C}).u32(300).raw(filler(300)).data},
    {"nil", {0x0D}},
    {"nested collection",
     Bytes()
         .u8({0x0E})
         .raw(item({prop("X", Bytes().int8(1))}))
         .int8(7)
         .raw(item({prop("Inner", Bytes().u8({0x0E}).raw(item({})).u8({0})), prop("Y", Bytes().string("y"))}))
         .u8({0})
         .data},
    {"single", Bytes().u8({0x0F}).raw(filler(4)).data},
    {"currency", Bytes().u8({0x10}).raw(filler(8)).data},
    {"date", Bytes().u8({0x11}).raw(filler(8)).data},
    {"wide string", Bytes().u8({0x12}).u32(2).chars({"h\0i\0", 4}).data},
    {"int64", Bytes().int64(-2).data},
    {"UTF-8 string", Bytes().u8({0x14}).u32(2).u8({0xC3, 0xA1}).data},
    {"double", Bytes().u8({0x15}).raw(filler(8)).data},
};

TEST(SoundBankFile, SkipsUnknownPropertiesOfEveryValueType)
{
    for (const auto& unknown : kUnknownValues) {
        SCOPED_TRACE(unknown.what);
        const Bytes value = Bytes().raw(unknown.value);
        // The unknown value stands before, between and after the known properties, both in the
        // item and around the list. If it is skipped by one byte too many or too few, the property
        // after it is misread.
        const auto file =
            bank({prop("Tag", value),
                  listProp({item({prop("Extra", value), prop("Name", Bytes().string("beep")), prop("Comment", value),
                                  prop("Looped", Bytes().boolean(false)), prop("MaxPlayingCount", Bytes().int8(2)),
                                  prop("WAVE", Bytes().binary(kWave)), prop("After", value)})}),
                  prop("Tail", value)});
        EXPECT_EQ(readSoundBank(file), std::vector<WaveItem>{kBeep});
    }
}

TEST(SoundBankFile, ReadsItemPropertiesInAnyOrderAndForm)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> item;
        // Properties that are left out give looped false and a count of 0. Counts may come in any
        // integer width and names in several string types, and a wide name such as b\0e\0e\0p\0 is
        // turned into plain text. An integer before an item is its index and does not change the
        // result.
        WaveItem expected;
    } cases[] = {
        {"wave first, name last",
         item({prop("WAVE", Bytes().binary(kWave)), prop("MaxPlayingCount", Bytes().int16(300)),
               prop("Looped", Bytes().boolean(true)), prop("Name", Bytes().string("snd11"))}),
         {"snd11", true, 300, kWave}},
        {"defaults left out",
         item({prop("Name", Bytes().string("click9")), prop("WAVE", Bytes().binary(kWave))}),
         {"click9", false, 0, kWave}},
        {"32-bit count, long-string name",
         item({prop("Name", Bytes().u8({0x0C}).u32(5).chars("click")), prop("MaxPlayingCount", Bytes().int32(70000)),
               prop("WAVE", Bytes().binary(kWave))}),
         {"click", false, 70000, kWave}},
        {"64-bit count, wide name",
         item({prop("Name", Bytes().u8({0x12}).u32(4).chars({"b\0e\0e\0p\0", 8})),
               prop("MaxPlayingCount", Bytes().int64(9)), prop("WAVE", Bytes().binary(kWave))}),
         {"beep", false, 9, kWave}},
        {"UTF-8 name",
         item({prop("Name", Bytes().u8({0x14}).u32(2).chars("ab")), prop("WAVE", Bytes().binary(kWave))}),
         {"ab", false, 0, kWave}},
        {"later value wins",
         item({prop("Name", Bytes().string("old")), prop("WAVE", Bytes().binary(kOtherWave)),
               prop("Name", Bytes().string("new")), prop("WAVE", Bytes().binary(kWave))}),
         {"new", false, 0, kWave}},
        {"item with index", Bytes().int8(0).raw(beepItem()).data, kBeep},
        {"item with 32-bit index", Bytes().int32(1).raw(beepItem()).data, kBeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One item per bank, so a failure points at the form named in the trace.
        EXPECT_EQ(readSoundBank(bank({listProp({c.item})})), std::vector<WaveItem>{c.expected});
    }
}

TEST(SoundBankFile, ReadsTheListAmongOtherPropertiesAndChildren)
{
    const auto grandchild = object("TTimer", "Timer1", {prop("Interval", Bytes().int16(500))});
    // A child that has its own child makes the reader follow nested objects to their end instead
    // of stopping at the first zero.
    const auto child = object("TLabel", "Label1", {prop("Caption", Bytes().string("x"))}, {grandchild});
    // Flags prefixes: inherited, and a child position with its integer.
    const auto inherited = Bytes().u8({0xF1}).raw(object("TPanel", "P", {})).data;
    const auto positioned = Bytes().u8({0xF2}).int8(3).raw(object("TPanel", "Q", {})).data;
    // Left and Top enclose the list, and the children come after all the root's properties. None
    // of their contents may turn up among the items.
    const auto file =
        bank({prop("Left", Bytes().int16(100)),
              listProp({beepItem(), item({prop("Name", Bytes().string("snd10")), prop("Looped", Bytes().boolean(true)),
                                          prop("WAVE", Bytes().binary(kOtherWave))})}),
              prop("Top", Bytes().int8(4))},
             {child, inherited, positioned});
    // The second item has no MaxPlayingCount, so 0 is expected.
    EXPECT_EQ(readSoundBank(file), (std::vector<WaveItem>{kBeep, {"snd10", true, 0, kOtherWave}}));

    // A root object with a flags prefix, and a bank without a list.
    const auto prefixed =
        resource(stream(Bytes().u8({0xF1}).raw(object("TWaveCollectionComponent", "", {listProp({beepItem()})})).data));
    EXPECT_EQ(readSoundBank(prefixed), std::vector<WaveItem>{kBeep});
    // A missing list is an empty bank and not an error.
    EXPECT_TRUE(readSoundBank(bank({prop("Left", Bytes().int8(1))})).empty());
}

TEST(SoundBankFile, WritesTheContainerByteForByte)
{
    const std::vector<WaveItem> items{kBeep, {"snd11", true, 0, kOtherWave}};
    // The object name is empty. The second item spells out its count of 0, although the reader
    // would assume that value anyway: the writer leaves nothing out.
    const auto expected = resource(stream(object(
        "TWaveCollectionComponent", "",
        {listProp({beepItem(),
                   item({prop("Name", Bytes().string("snd11")), prop("Looped", Bytes().boolean(true)),
                         prop("MaxPlayingCount", Bytes().int8(0)), prop("WAVE", Bytes().binary(kOtherWave))})})})));
    EXPECT_EQ(writeSoundBank(items), expected);
}

TEST(SoundBankFile, RoundTripsNamesAndCountsOfEverySize)
{
    // Each value needs a larger form than the usual one: 300 characters do not fit a one-byte
    // length, 200 is above the signed 8-bit maximum of 127, 100000 needs more than 16 bits, and
    // 0x7FFFFFFF is the largest signed 32-bit count. The empty name must survive as well.
    const std::vector<WaveItem> items{
        {std::string(300, 'n'), true, 100000, kWave},
        {"", false, 200, kOtherWave},
        {"x", false, 0x7FFFFFFF, kWave},
    };
    EXPECT_EQ(readSoundBank(writeSoundBank(items)), items);
    EXPECT_TRUE(readSoundBank(writeSoundBank({})).empty());
}

// Expects `file` to be rejected with a message that contains `fragment`.
void expectRejected(const std::vector<std::uint8_t>& file, const std::string& fragment)
{
    // An exception of a type not derived from std::runtime_error is not caught here and fails the
    // calling test.
    try {
        readSoundBank(file);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // An empty fragment is found at position 0 of any text, so such a case checks only that
        // the file is rejected.
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
}

// Writes all the opening bytes first and then all the closing ones: depth 2 with 0x01 and 0x00
// gives 01 01 00 00. At a depth of 100000, a reader that recursed without a limit could run out of
// stack.
std::vector<std::uint8_t> nested(std::size_t depth, std::vector<std::uint8_t> open, std::vector<std::uint8_t> close)
{
    Bytes b;
    for (std::size_t i = 0; i < depth; ++i) b.raw(open);
    for (std::size_t i = 0; i < depth; ++i) b.raw(close);
    return b.data;
}

TEST(SoundBankFile, RejectsDamagedContainers)
{
    const auto valid = bank({listProp({beepItem()})});
    // Changes one byte of a good bank. Byte 0 is the resource marker and byte 1 the low byte of
    // the resource type, which is 10.
    auto withByte = [&](std::size_t at, std::uint8_t value) {
        auto copy = valid;
        copy[at] = value;
        return copy;
    };
    auto withSize = [&](std::uint32_t size) {
        auto copy = valid;
        // Marker and type take 3 bytes, the name 24 and its end marker 1, which sizeof counts, and
        // two more bytes come before the size. It therefore starts at byte 30.
        const std::size_t at = 3 + sizeof "TWAVECOLLECTIONCOMPONENT" + 2;
        for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return copy;
    };
    // The properties must include whatever the case does not mean to spoil. A missing wave is an
    // error of its own, so most cases pass one along.
    auto withItem = [](Parts props) { return bank({listProp({item(props)})}); };
    const auto name = prop("Name", Bytes().string("beep"));
    const auto wave = prop("WAVE", Bytes().binary(kWave));
    // The name that stands in the message when readSoundBank gets bytes and no path.
    const std::string damaged = "sounds.dat is damaged: ";
    // A complete empty object. The last case drops its final byte, the one that ends the children.
    const auto endless = stream(object("T", "", {}));

    const struct {
        const char* what;
        // Each file is meant to break one rule. The wide string claims 0x80000000 units, which is
        // 0x100000000 bytes and wraps to 0 in 32 bits. The size taken from the whole file is too
        // large because it also counts the header. The wave cut by two bytes is stored with its
        // true length, so the container is intact and the fault lies in the wave alone.
        std::vector<std::uint8_t> file;
        // Just the telling part of the message; only the first case checks how the text begins.
        std::string fragment;
    } cases[] = {
        {"empty file", {}, damaged + "it has no resource header"},
        {"no resource marker", withByte(0, 0xFE), "no resource header"},
        {"bare object stream", stream(object("TWaveCollectionComponent", "", {})), "no resource header"},
        {"resource type", withByte(1, 11), "resource type is not 10"},
        {"resource name without end", Bytes().u8({0xFF}).u16(10).chars("TWAVE").data, "ends early"},
        {"resource size too large", withSize(static_cast<std::uint32_t>(valid.size())),
         "runs past the end of the file"},
        {"resource size huge", withSize(0xFFFFFFFF), "resource size 4294967295"},
        {"signature", resource(Bytes().chars("TPF1").raw(object("T", "", {})).data), "no TPF0 signature"},
        {"no class name", resource(stream(object("", "", {}))), "no class name"},
        {"binary length huge", withItem({name, prop("WAVE", Bytes().u8({0x0A}).u32(0xFFFFFFFF).raw(kWave))}),
         "runs past the end"},
        // Past the short length the stream is out of step: whichever fault comes first is reported.
        {"binary length one short",
         withItem(
             {name, prop("WAVE", Bytes().u8({0x0A}).u32(static_cast<std::uint32_t>(kWave.size() - 1)).raw(kWave))}),
         ""},
        {"long string huge", withItem({wave, prop("X", Bytes().u8({0x0C}).u32(0xFFFFFFFF))}), "runs past the end"},
        {"wide string count overflowing 32 bits",
         withItem({wave, prop("X", Bytes().u8({0x12}).u32(0x80000000).u16('a'))}), "runs past the end"},
        {"unknown value type", withItem({wave, prop("X", Bytes().u8({0x16}))}), "unknown value type 0x16"},
        {"lists nested deep", bank({prop("X", Bytes().raw(nested(100000, {0x01}, {0x00})))}), "nested too deeply"},
        {"collections nested deep",
         bank({prop("X", Bytes().raw(nested(100000, {0x0E, 0x01, 0x01, 'c'}, {0x00, 0x00})))}), "nested too deeply"},
        {"children nested deep",
         resource(stream(Bytes()
                             .shortString("T")
                             .shortString("")
                             .u8({0})
                             .raw(nested(100000, {0x01, 'T', 0x00, 0x00}, {0x00}))
                             .data)),
         "nested too deeply"},
        {"item without list marker", bank({Bytes().shortString("List").u8({0x0E, 0x06}).data}), "list marker"},
        {"Looped not boolean", withItem({name, wave, prop("Looped", Bytes().int8(1))}), "Looped is not true or false"},
        {"count not integer", withItem({name, wave, prop("MaxPlayingCount", Bytes().string("2"))}),
         "MaxPlayingCount is not an integer"},
        {"count negative", withItem({name, wave, prop("MaxPlayingCount", Bytes().int8(-1))}),
         "MaxPlayingCount -1 is out of range"},
        {"count too large", withItem({name, wave, prop("MaxPlayingCount", Bytes().int64(1LL << 40))}),
         "is out of range"},
        {"name not text", withItem({wave, prop("Name", Bytes().int8(3))}), "Name is not a string"},
        {"wave not binary", withItem({name, prop("WAVE", Bytes().string("RIFF"))}), "WAVE is not binary data"},
        {"wave not RIFF", withItem({name, prop("WAVE", Bytes().binary({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1}))}),
         "Wave is invalid"},
        {"wave truncated inside",
         withItem({name, prop("WAVE", Bytes().binary(std::vector<std::uint8_t>(kWave.begin(), kWave.end() - 2)))}),
         "Wave is invalid"},
        {"item without wave", withItem({name}), "Wave is invalid"},
        {"children never end", resource(std::vector<std::uint8_t>(endless.begin(), endless.end() - 1)), "ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.file, c.fragment);
    }
}

// A bank that reaches every reading path: unknown values of every type, children, two items.
std::vector<std::uint8_t> richStream()
{
    Bytes unknowns;
    // The same run of unknown values goes into the root, the first item and a child, so that cuts
    // fall inside each type at each of these places.
    for (const auto& u : kUnknownValues) unknowns.raw(prop(u.what, Bytes().raw(u.value)));
    return stream(object("TWaveCollectionComponent", "W",
                         {unknowns.data, listProp({item({unknowns.data, beepProps()}), beepItem()})},
                         {object("TLabel", "L", {unknowns.data}, {object("TTimer", "T", {})})}));
}

TEST(SoundBankFile, EveryTruncationIsRejected)
{
    const auto whole = richStream();
    // Shows that the uncut bank is readable; without this, the rejections below could have another
    // cause.
    ASSERT_EQ(readSoundBank(resource(whole)).size(), 2u);
    const auto file = resource(whole);
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        // The type matters: even a cut inside a wave must be reported as a damaged bank and not as
        // an invalid wave.
        EXPECT_THROW(readSoundBank(prefix), SoundBankDamaged);
    }
    // The header's size made to match, so that the object stream itself must notice.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(readSoundBank(resource(prefix)), SoundBankDamaged);
    }
}

TEST(SoundBankFile, LoadsFromAFileAndNamesItInEveryError)
{
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tarvika_bank_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "sounds.dat").string();
    // The stream is a temporary, so the file is closed and its bytes are written out by the end of
    // the statement, before anything loads it. An existing file is replaced.
    auto store = [&](const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Returns the error text, or "loaded" if nothing was thrown, so that an unexpected success
    // shows up as a plain text mismatch.
    auto failure = [&] {
        try {
            loadSoundBankFile(path);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("loaded");
    };
    const auto bytes = writeSoundBank({kBeep});
    store(bytes);
    EXPECT_EQ(loadSoundBankFile(path), std::vector<WaveItem>{kBeep});

    // The file texts that every other file gives, with the file's name and folder.
    std::filesystem::remove(path);
    EXPECT_EQ(failure(), "File not found: sounds.dat in " + dir.string());
    // A directory under the file's name exists but cannot be read as a file, which brings out a
    // read error instead of a missing file.
    std::filesystem::create_directory(path);
    EXPECT_EQ(failure(), "I/O error: Is a directory: sounds.dat in " + dir.string());
    // The directory has to go before a file can be stored under the same name.
    std::filesystem::remove(path);

    // A damaged bank is named as it was given.
    store(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text.
    EXPECT_EQ(failure().rfind(path + " is damaged: ", 0), 0u) << failure();
    EXPECT_THROW(loadSoundBankFile(path), SoundBankDamaged);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvika
