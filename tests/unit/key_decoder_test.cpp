/*
 * Feeds bytes as a terminal sends them to the key decoder and checks the key word and the number
 * of bytes taken for each. The tables are decoded directly through decode, which sees one buffer
 * and is told whether the wait for more bytes is over. The later tests go through KeyInput
 * instead, which keeps its state between reads, so that a sequence cut at an awkward place or
 * longer than the buffer is covered too. A length of 0 means that more bytes are needed,
 * kb::UNKNOWN a key press without a key word of its own, and NOT_A_KEY bytes that are no key
 * press.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "support/cases.h"
#include "terminal/input_buffer.h"

namespace casepad {
namespace {

// The defaults are the state in the middle of typing: more bytes may still come, the terminal
// speaks UTF-8 and has no sequences of its own. With complete set, the wait is over and a partial
// sequence has to be settled now.
DecodedKey decode(std::string_view bytes, bool complete = false, bool utf8 = true,
                  std::span<const KeySequence> own = {}) {
    // The string's size is passed along, so a zero byte or a cut-off sequence reaches the decoder
    // as it is. The view only borrows the bytes.
    return decode_key({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, complete, utf8, own);
}

// Every key of a buffer, as the terminal takes them one after the other.
std::vector<std::uint16_t> decode_all(std::string_view bytes) {
    std::vector<std::uint16_t> out;
    while (!bytes.empty()) {
        const DecodedKey d = decode(bytes, true);
        // The wait is over here, so a length of 0 is a failure and not a request for more. Without
        // this stop the loop would never end, and a length past the end would make remove_prefix
        // undefined.
        if (d.length == 0 || d.length > bytes.size()) {
            ADD_FAILURE() << "no progress";
            break;
        }
        out.push_back(d.key);
        bytes.remove_prefix(d.length);
    }
    return out;
}

// A key's bytes and the key word they decode to.
using Row = test::Case<std::string, std::uint16_t>;

// The high byte of a key word is the scan code and the low byte the character: "a" is 0x1E61 and
// "A" 0x1E41, the same key with another character. Keys without a character have a low byte of 0,
// such as Up with 0x4800. Characters beyond ASCII have a scan code of 0 and their code page 437
// byte, so e acute is 0x0082. Several byte strings may give one key, since terminals differ in
// what they send.
const std::vector<Row>& key_table() {
    // clang-format off
    static const std::vector<Row> rows{
        {"\x1b[A", 0x4800, "Up CSI"},
        {"\x1b[B", 0x5000, "Down CSI"},
        {"\x1b[C", 0x4D00, "Right CSI"},
        {"\x1b[D", 0x4B00, "Left CSI"},
        {"\x1bOA", 0x4800, "Up SS3"},
        {"\x1bOB", 0x5000, "Down SS3"},
        {"\x1bOC", 0x4D00, "Right SS3"},
        {"\x1bOD", 0x4B00, "Left SS3"},
        {"\x1b[1~", 0x4700, "Home 1~"},
        {"\x1b[H", 0x4700, "Home CSI H"},
        {"\x1bOH", 0x4700, "Home SS3 H"},
        {"\x1b[7~", 0x4700, "Home rxvt"},
        {"\x1b[4~", 0x4F00, "End 4~"},
        {"\x1b[F", 0x4F00, "End CSI F"},
        {"\x1bOF", 0x4F00, "End SS3 F"},
        {"\x1b[8~", 0x4F00, "End rxvt"},
        {"\x1b[2~", 0x5200, "Insert"},
        {"\x1b[3~", 0x5300, "Delete"},
        {"\x1b[5~", 0x4900, "Page Up"},
        {"\x1b[6~", 0x5100, "Page Down"},
        {"\x1b[1;5D", 0x7300, "Ctrl+Left xterm"},
        {"\x1b[1;5C", 0x7400, "Ctrl+Right xterm"},
        {"\x1b[5D", 0x7300, "Ctrl+Left short"},
        {"\x1b[5C", 0x7400, "Ctrl+Right short"},
        {"\x1bOd", 0x7300, "Ctrl+Left rxvt"},
        {"\x1bOc", 0x7400, "Ctrl+Right rxvt"},
        {"\x1bO5D", 0x7300, "Ctrl+Left SS3 modifier"},
        {"\x1bOP", 0x3B00, "F1 SS3"},
        {"\x1bOQ", 0x3C00, "F2 SS3"},
        {"\x1bOR", 0x3D00, "F3 SS3"},
        {"\x1bOS", 0x3E00, "F4 SS3"},
        {"\x1b[11~", 0x3B00, "F1 11~"},
        {"\x1b[12~", 0x3C00, "F2 12~"},
        {"\x1b[13~", 0x3D00, "F3 13~"},
        {"\x1b[14~", 0x3E00, "F4 14~"},
        {"\x1b[15~", 0x3F00, "F5"},
        {"\x1b[17~", 0x4000, "F6"},
        {"\x1b[18~", 0x4100, "F7"},
        {"\x1b[19~", 0x4200, "F8"},
        {"\x1b[20~", 0x4300, "F9"},
        {"\x1b[21~", 0x4400, "F10"},
        {"\x1b[[A", 0x3B00, "F1 console"},
        {"\x1b[[E", 0x3F00, "F5 console"},
        {"\x08", 0x0E08, "Backspace 8"},
        {"\x7f", 0x0E08, "Backspace 127"},
        {"\r", 0x1C0D, "Enter CR"},
        {"\n", 0x1C0D, "Enter LF"},
        {"\x1bOM", 0x1C0D, "Enter keypad"},
        {"\t", 0x0F09, "Tab"},
        {"a", 0x1E61, "a"},
        {"A", 0x1E41, "A"},
        {"1", 0x0231, "1"},
        {"q", 0x1071, "q"},
        {"Z", 0x2C5A, "Z"},
        {"=", 0x0D3D, "="},
        {"?", 0x353F, "?"},
        {"\\", 0x2B5C, "backslash"},
        {" ", 0x3920, "space"},
        {"\x01", 0x1E01, "Ctrl+A"},
        {"\x1a", 0x2C1A, "Ctrl+Z"},
        {"\x03", kb::CTRL_C, "Ctrl+C byte"},
        {"\xc3\xa9", 0x0082, "e acute"},
        {"\xc3\x84", 0x008E, "A umlaut"},
        {"\xc2\xa3", 0x009C, "pound"},
        {"\xc3\x9f", 0x00E1, "sharp s"},
        {"\xe2\x94\x80", 0x00C4, "typed box line"},
    };
    // clang-format on
    return rows;
}

TEST(KeyDecoder, EveryKeyOfTheTable) {
    for (const Row& row : key_table()) {
        // The wait is not over in this call, so a whole key must be recognised at once, without a
        // pause to see whether more follows.
        EXPECT_EQ(decode(row.in), (DecodedKey{row.in.size(), row.want})) << row;
    }
}

TEST(KeyDecoder, AKeyTakesOnlyItsOwnBytes) {
    for (const Row& row : key_table()) {
        // The extra "q" must stay in the buffer: the length is that of the key alone. A decoder
        // that took the whole buffer would lose the next key typed.
        EXPECT_EQ(decode(row.in + "q"), (DecodedKey{row.in.size(), row.want})) << row;
    }
}

TEST(KeyDecoder, APartOfASequenceWaitsForTheRest) {
    for (const Row& row : key_table()) {
        // Each shorter beginning is tried, from the first byte on. For "\x1b[1;5D" these are five
        // beginnings, and "\x1b[1;5" must not be given up just because it holds no final byte yet.
        for (std::size_t n = 1; n < row.in.size(); ++n) {
            EXPECT_EQ(decode(row.in.substr(0, n)).length, 0u) << row << " first " << n;
        }
    }
}

TEST(KeyDecoder, ACutOffSequenceIsOneUnknownKeyOnceTheWaitIsOver) {
    for (const Row& row : key_table()) {
        // It starts at two bytes because a single "\x1b" is the Escape key once the wait is over.
        // From two bytes on the cut-off part is taken as one unknown key, so that "[1;5" does not
        // turn up as typed characters.
        for (std::size_t n = 2; n < row.in.size(); ++n) {
            const DecodedKey d = decode(row.in.substr(0, n), true);
            EXPECT_EQ(d.length, n) << row << " first " << n;
            EXPECT_EQ(d.key, kb::UNKNOWN) << row << " first " << n;
        }
    }
}

TEST(KeyDecoder, LoneEscapeIsEscapeOnlyWhenNothingFollows) {
    // One Escape byte may be the key or the start of a sequence, and only the end of the wait
    // tells which.
    EXPECT_EQ(decode("\x1b").length, 0u);
    const DecodedKey alone = decode("\x1b", true);
    EXPECT_EQ(alone.length, 1u);
    EXPECT_EQ(alone.key, kb::ESCAPE);
    // Pressed twice: two Escapes, not a sequence.
    EXPECT_EQ(decode("\x1b\x1b").length, 0u);
    // Two Escapes may also be the start of rxvt's Alt+Up, "\x1b\x1b[A", which is why the pair
    // waits above. When nothing follows, each byte is an Escape key of its own.
    EXPECT_EQ(decode_all("\x1b\x1b"), (std::vector<std::uint16_t>{kb::ESCAPE, kb::ESCAPE}));
    EXPECT_EQ(decode_all("\x1b\x1b\x1b"), (std::vector<std::uint16_t>{kb::ESCAPE, kb::ESCAPE, kb::ESCAPE}));
    // Escape, then a key that arrived with it.
    const DecodedKey first = decode("\x1b\x1bq");
    // The "q" shows that the second Escape begins no arrow sequence, so the first is given out at
    // once with a length of 1. The rest stays for the next call.
    EXPECT_EQ(first.length, 1u);
    EXPECT_EQ(first.key, kb::ESCAPE);
}

TEST(KeyDecoder, UnknownSequencesAreTakenWhole) {
    // clang-format off
    const std::vector<Row> unknown{
        {"\x1bx", 0, "Alt+x"},
        {"\x1b\x7f", 0, "Alt+Backspace"},
        {"\x1b\xc3\xa9", 0, "Alt+e acute"},
        {"\x1b\x1b[A", 0, "Alt+Up rxvt"},
        {"\x1b[1;2A", 0, "Shift+Up"},
        {"\x1b[1;5A", 0, "Ctrl+Up"},
        {"\x1b[1;3D", 0, "Alt+Left"},
        {"\x1b[1;5H", 0, "Ctrl+Home"},
        {"\x1b[3;5~", 0, "Ctrl+Delete"},
        {"\x1b[1;2P", 0, "Shift+F1"},
        {"\x1bO2R", 0, "Shift+F3 SS3"},
        {"\x1b[23~", 0, "F11"},
        {"\x1b[24~", 0, "F12"},
        {"\x1b[Z", 0, "Shift+Tab"},
        {"\x1b[2$", 0, "rxvt Shift+Insert"},
        {"\x1b[E", 0, "keypad 5"},
        {"\xe2\x82\xac", 0, "Euro sign"},
        {"\xf0\x9f\x98\x80", 0, "emoji"},
        {"\xe0\x80\xaf", 0, "overlong slash"},
    };
    // clang-format on
    for (const Row& row : unknown) {
        // These are key presses, or characters without a key word, hence kb::UNKNOWN and not
        // NOT_A_KEY. The "a" behind each shows that the length ends exactly with the sequence. The
        // overlong slash is "/" spread over three bytes, which UTF-8 forbids, so it must not
        // decode to a slash.
        EXPECT_EQ(decode(row.in + "a"), (DecodedKey{row.in.size(), kb::UNKNOWN})) << row;
    }
}

TEST(KeyDecoder, NothingOfAnUnknownSequenceComesOutAsCharacters) {
    // In order: Ctrl+Left, "x", an SGR mouse report, "b", an X10 mouse report, Shift+Down and "c".
    // The X10 report is the awkward one: its three bytes " #$" come after the final "M" and would
    // look like typed characters if the sequence ended there.
    EXPECT_EQ(decode_all("\x1b[1;5Dx\x1b[<0;12;3Mb\x1b[M #$\x1b[1;2Bc"),
              (std::vector<std::uint16_t>{kb::CTRL_LEFT, 0x2D78, NOT_A_KEY, 0x3062, NOT_A_KEY, kb::UNKNOWN, 0x2E63}));
}

TEST(KeyDecoder, ASequenceBrokenByAnotherByteEndsBeforeIt) {
    // The Escape of the second sequence is not swallowed by the first.
    EXPECT_EQ(decode_all("\x1b[1;\x1b[A"), (std::vector<std::uint16_t>{kb::UNKNOWN, kb::UP}));
    // A control byte cannot stand in the sequence, so "\x1b[" ends as an unknown key and the
    // carriage return keeps its meaning as Enter.
    EXPECT_EQ(decode_all("\x1b[\r"), (std::vector<std::uint16_t>{kb::UNKNOWN, kb::ENTER}));
}

TEST(KeyDecoder, ASequenceTooLongForAKeyIsSwallowedWithoutWaiting) {
    // The 102 bytes have no final byte, and the wait is not over. Still the decoder takes them all
    // instead of answering 0: a buffer that filled up while waiting could never take the final
    // byte.
    const std::string endless = "\x1b[" + std::string(100, '1');
    const DecodedKey d = decode(endless);
    EXPECT_EQ(d.length, endless.size());
    EXPECT_EQ(d.key, NOT_A_KEY);
}

TEST(KeyDecoder, BrokenUtf8) {
    // 0x80 can only continue a character, so without a lead byte it is one unknown key and "z" is
    // left alone.
    const DecodedKey stray = decode("\x80z");
    EXPECT_EQ(stray.length, 1u);
    EXPECT_EQ(stray.key, kb::UNKNOWN);
    // A lead byte without its continuation: the next character survives.
    EXPECT_EQ(decode_all("\xc3z"), (std::vector<std::uint16_t>{kb::UNKNOWN, 0x2C7A}));
    // Two bytes of a three-byte character are not broken, only unfinished, so they wait.
    EXPECT_EQ(decode("\xe2\x94").length, 0u);
}

TEST(KeyDecoder, OutsideUtf8EveryHighByteIsUnknown) {
    // Here 0xC3 is no lead byte, so it is taken alone and 0xA9 is left for the next call. With
    // UTF-8 on, the same two bytes are one key, as the table above has it.
    const DecodedKey d = decode("\xc3\xa9", false, false);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.key, kb::UNKNOWN);
    // Escape with a high byte is one Alt key of two bytes, not an Escape followed by another key.
    const DecodedKey alt = decode("\x1b\xe9", false, false);
    EXPECT_EQ(alt.length, 2u);
    EXPECT_EQ(alt.key, kb::UNKNOWN);
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
    // The first expectation shows that the sequence means nothing by itself; only the list passed
    // to decode gives it a key.
    const std::vector<KeySequence> own{{"\x1b[214z", kb::HOME}, {"\x1b[220z", kb::END}};
    EXPECT_EQ(decode("\x1b[214z").key, kb::UNKNOWN);
    const DecodedKey home = decode("\x1b[214z", false, true, own);
    EXPECT_EQ(home.length, 6u);
    EXPECT_EQ(home.key, kb::HOME);
    // This is the beginning of the second sequence in the list, so it waits for its rest like a
    // built-in one.
    EXPECT_EQ(decode("\x1b[22", false, true, own).length, 0u);
    // The built-in sequences still work beside them.
    EXPECT_EQ(decode("\x1b[A", false, true, own).key, kb::UP);
}

}  // namespace
}  // namespace casepad

namespace casepad {
namespace {

// What a terminal sends that is no key press: replies to queries, control
// strings, reports, marks.  Each is taken whole and gives no key at all.
TEST(KeyDecoder, TerminalRepliesAndControlStringsAreTakenWholeAndGiveNoKey) {
    // clang-format off
    const std::vector<Row> rows{
        {"\x1b]0;hi\x07", 0, "OSC ended by BEL"},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", 0, "OSC ended by ST"},
        {"\x1b]0;x\x18", 0, "OSC cancelled by CAN"},
        {"\x1b]0;x\x1a", 0, "OSC cancelled by SUB"},
        {"\x1bP1+r436f=323536\x1b\\", 0, "DCS"},
        {"\x1b_Gi=1;OK\x1b\\", 0, "APC"},
        {"\x1b^note\x1b\\", 0, "PM"},
        {"\x1bXtext\x1b\\", 0, "SOS"},
        {"\x1b[24;80R", 0, "cursor position"},
        {"\x1b[?62;22c", 0, "device attributes"},
        {"\x1b[>41;354;0c", 0, "secondary attributes"},
        {"\x1b[?2004;2$y", 0, "mode report"},
        {"\x1b[8;25;80t", 0, "window size"},
        {"\x1b[0n", 0, "status report"},
        {"\x1b[I", 0, "focus in"},
        {"\x1b[O", 0, "focus out"},
        {"\x1b[<0;10;5M", 0, "SGR mouse"},
        {"\x1b[<0;10;5m", 0, "SGR mouse release"},
        {"\x1b[M !!", 0, "X10 mouse"},
        {"\x1b[200~", 0, "paste start"},
        {"\x1b[201~", 0, "paste end"},
        {"\x1b[" + std::string(78, '1') + "m", 0, "CSI of 80 parameter bytes"},
        {[] {
             // Forty times "1;" are 80 parameter bytes, which with the introducer and the final
             // "m" make 83. Separators must not change how a long sequence is taken.
             std::string s = "\x1b[";
             for (int i = 0; i < 40; ++i) s += "1;";
             return s + "m";
         }(),
         0, "CSI of 80 with separators"},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The "a" has to survive: a reply often arrives in one read with the next key typed.
        const DecodedKey d = decode(row.in + "a");
        EXPECT_EQ(d.length, row.in.size()) << row;
        EXPECT_EQ(d.key, NOT_A_KEY) << row;
    }
}

// Numbers of any length are held, never overflowed; the key is unknown.
TEST(KeyDecoder, HugeNumbersGiveAnUnknownKey) {
    // 2147483648 is one more than a signed 32-bit number can hold, and the others are larger
    // still. A number that wrapped round could come out as one of the small parameters that name a
    // real key.
    for (const std::string bytes :
         {"\x1b[99999999999~", "\x1b[1;99999999999999D", "\x1bO9999999999A", "\x1b[2147483648;2147483648H"}) {
        const DecodedKey d = decode(bytes + "a");
        // The message leaves out the leading Escape, which would act on the terminal that shows
        // it.
        EXPECT_EQ(d.length, bytes.size()) << bytes.substr(1);
        EXPECT_EQ(d.key, kb::UNKNOWN) << bytes.substr(1);
    }
}

// The keys of bursts of bytes with a pause after each: every burst comes in
// reads of `piece` bytes, then the wait for more runs out.
std::vector<std::uint16_t> keys_of_bursts(const std::vector<std::string>& bursts, std::size_t piece, bool utf8) {
    // One KeyInput serves all bursts, so a string still being swallowed at the end of one read is
    // remembered in the next.
    KeyInput in;
    std::vector<std::uint16_t> out;
    std::uint16_t key = 0;
    for (const std::string& bytes : bursts) {
        for (std::size_t at = 0; at < bytes.size();) {
            // The order matters: ask for room, copy no more than fits, report the count, then take
            // keys until none is ready. Taking them after every read is what frees the buffer;
            // were it left full, n would be 0 and this loop would not end.
            const std::span<std::uint8_t> room = key_input_room(in);
            const std::size_t n = std::min({piece, room.size(), bytes.size() - at});
            std::memcpy(room.data(), bytes.data() + at, n);
            key_input_added(in, n);
            at += n;
            while (key_input_next(in, false, utf8, {}, key) == 1) out.push_back(key);
        }
        while (key_input_next(in, true, utf8, {}, key) == 1) out.push_back(key);
    }
    // The keys of all bursts run together in order, so an expected list does not show which burst
    // a key came from.
    return out;
}

// The keys of bytes that arrive in reads of `piece` bytes, through the
// terminal's own input buffer: one burst.
std::vector<std::uint16_t> keys_through_reads(const std::string& bytes, std::size_t piece, bool utf8 = true) {
    // Being a single burst, the bytes get just one end of the wait, after the last read.
    return keys_of_bursts({bytes}, piece, utf8);
}

// The answer to the cursor-shape query: taken whole as no key, its shape
// (or the refusal) reported; other DCS strings report none.
TEST(KeyDecoder, ACursorShapeReplyIsNoKeyAndTellsItsShape) {
    using ReplyRow = test::Case<std::string, int>;
    // clang-format off
    const std::vector<ReplyRow> rows{
        {"\x1bP1$r0 q\x1b\\", 0, "default"},
        {"\x1bP1$r2 q\x1b\\", 2, "steady block"},
        {"\x1bP1$r5 q\x1b\\", 5, "blinking bar"},
        {"\x1bP1$r6 q\x1b\\", 6, "steady bar"},
        {"\x1bP0$r\x1b\\", CURSOR_REPLY_REFUSED, "refusal"},
        {"\x1bP1$r7 q\x1b\\", NO_CURSOR_REPLY, "no such shape"},
        {"\x1bP1$r q\x1b\\", NO_CURSOR_REPLY, "no number"},
        {"\x1bP1$r5 q\x07", NO_CURSOR_REPLY, "ended by BEL"},
        {"\x1bP1$r0;1m\x1b\\", NO_CURSOR_REPLY, "another setting's reply"},
        {"\x1bP1+r436f=323536\x1b\\", NO_CURSOR_REPLY, "termcap reply"},
    };
    // clang-format on
    for (const ReplyRow& row : rows) {
        // A finished reply reads the same whether or not the wait is over. Only shapes 0 to 6
        // ended by ST are reported, so 7, a missing number and an end by BEL count as no reply,
        // yet their bytes are still taken whole.
        for (const bool complete : {false, true}) {
            const DecodedKey d = decode(row.in + "a", complete);
            EXPECT_EQ(d.length, row.in.size()) << row;
            EXPECT_EQ(d.key, NOT_A_KEY) << row;
            EXPECT_EQ(d.cursor_reply, row.want) << row;
        }
    }
}

// A reply cut between reads waits for its rest, and what follows it is typed.
TEST(KeyDecoder, ACursorShapeReplySplitBetweenReadsIsStillTaken) {
    // The reply is ten bytes long, so the read sizes run from 1 to 10: from a cut after every byte
    // to the whole reply in one read.
    const std::string reply = "\x1bP1$r4 q\x1b\\";
    for (std::size_t piece = 1; piece <= reply.size(); ++piece) {
        KeyInput in;
        std::vector<std::uint16_t> keys;
        const std::string bytes = reply + "z";
        std::uint16_t key = 0;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            // These reads never reach the end of the wait, so the reply and "z" must both be
            // settled by their bytes alone.
            std::memcpy(key_input_room(in).data(), bytes.data() + at, n);
            key_input_added(in, n);
            while (key_input_next(in, false, true, {}, key) == 1) keys.push_back(key);
        }
        // The shape stays in the KeyInput after the later "z" has been decoded, so the caller can
        // still read it then.
        EXPECT_EQ(in.cursor_reply, 4) << "reads of " << piece;
        EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x2C7A})) << "reads of " << piece;
    }
    // Alt+P with what may start a reply is a key once the wait is over.
    EXPECT_EQ(decode("\x1bP1$", false).length, 0u);
    // Once the wait is over, the unfinished start must not be taken for an answer with a shape.
    EXPECT_EQ(decode("\x1bP1$", true).cursor_reply, NO_CURSOR_REPLY);
}

TEST(KeyDecoder, AStringLongerThanTheInputBufferIsSwallowedAcrossReads) {
    // The string of over a thousand bytes comes in reads of at most 100, with a key on either
    // side. Only those two may come out, although no single read holds both ends of the string.
    const std::string osc = "\x1b]52;c;" + std::string(1000, 'Q') + "\x1b\\";
    EXPECT_EQ(keys_through_reads("a" + osc + "b", 100), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
    // Its ST split between two reads.
    const std::string split = "\x1b]0;" + std::string(251, 'x') + "\x1b\\z";
    // 4 + 251 + 1 = 256, so the Escape of the ST is byte 256 and its backslash byte 257. Reads of
    // 256 part them, and neither may come out as a key.
    EXPECT_EQ(keys_through_reads(split, 256), (std::vector<std::uint16_t>{0x2C7A}));
    // The same for a sequence: after 400 digits it still ends at "~", and the "q" behind it is
    // typed.
    const std::string csi = "\x1b[" + std::string(400, '1') + "~q";
    EXPECT_EQ(keys_through_reads(csi, 150), (std::vector<std::uint16_t>{0x1071}));
}

TEST(KeyDecoder, AStringIsCutOffByAKeyThatIsNoPartOfIt) {
    // Enter, Backspace or a new sequence end it; they stay keys.
    EXPECT_EQ(keys_through_reads("\x1b]abc\r", 64), (std::vector<std::uint16_t>{kb::ENTER}));
    // Unlike a finished string, a cut-off one leaves its ending byte behind: the string gives
    // nothing and 0x7F is still Backspace.
    EXPECT_EQ(keys_through_reads("\x1b]abc\x7f", 64), (std::vector<std::uint16_t>{kb::BACKSPACE}));
    EXPECT_EQ(keys_through_reads("\x1b]ab\x1b[A", 64), (std::vector<std::uint16_t>{kb::UP}));
    // An Escape typed after a cut-off string is the Escape key once the wait is over.
    EXPECT_EQ(keys_through_reads("\x1b]ab\x1b", 64), (std::vector<std::uint16_t>{kb::ESCAPE}));
}

// Control strings and sequences of any length, with 7-bit or C1
// introducers (bytes outside UTF-8, U+0080-U+009F in it), kept nowhere and
// ended by their terminator, CAN, SUB, what begins something else, or a
// pause; nothing of them is typed.  Each burst is followed by a pause.
struct Bursts {
    // Each string is one burst; what is left unfinished at its end is settled before the next
    // begins.
    std::vector<std::string> bursts;
    // Tells how a C1 control arrives: as the single byte 0x9B when false, as the two bytes 0xC2
    // 0x9B when true.
    bool utf8;
};

TEST(KeyDecoder, NoControlStringOrSequenceIsTyped) {
    // Many of the strings below carry the digits 1 and 2, often right before their end, so a leak
    // would show up as these keys. The "z" behind a terminator shows that swallowing stopped in
    // time.
    const std::uint16_t z = 0x2C7A;
    const std::uint16_t one = 0x0231;
    const std::uint16_t two = 0x0332;
    // Some literals below are split, as in "\x90" "1$r2", because a hex escape goes on as long as
    // hex digits follow and would otherwise take the 1 into the byte.
    const std::string long_a(5000, 'a');
    using BurstRow = test::Case<Bursts, std::vector<std::uint16_t>>;
    // clang-format off
    const std::vector<BurstRow> rows{
        {{{"\x1bP" + std::string(4094, 'a') + "99\x1b\\z"}, true}, {z}, "DCS past 4096 bytes"},
        {{{"\x1b]" + long_a + long_a + "\x07z"}, true}, {z}, "OSC of 10000 bytes"},
        {{{"\x1b_" + long_a + "12\x1b\\z"}, false}, {z}, "APC of 5000 bytes outside UTF-8"},
        {{{"\x1b[" + std::string(1000, '1') + "~z"}, true}, {z}, "CSI of 1000 bytes"},
        {{{"\x1b[?" + std::string(600, '2') + ";" + std::string(600, '1') + "$yz"}, true}, {z}, "marked CSI past 512"},
        {{{"\x90" "1$r2 q\x9cz"}, false}, {z}, "8-bit DCS and ST"},
        {{{"\x9b" "31~z"}, false}, {kb::UNKNOWN, z}, "8-bit CSI"},
        {{{"\x9b" "Az"}, false}, {kb::UP, z}, "8-bit CSI of a key"},
        {{{"\x8fPz"}, false}, {kb::F1, z}, "8-bit SS3 of a key"},
        {{{"\x9d" "0;12\x9cz"}, false}, {z}, "8-bit OSC and ST"},
        {{{"\x9d" "0;12\x07z"}, false}, {z}, "8-bit OSC and BEL"},
        {{{"\x98" "12\x9cz", "\x9e" "12\x9cz", "\x9f" "12\x9cz"}, false}, {z, z, z}, "8-bit SOS, PM, APC"},
        {{{"\x90" + long_a + "12\x9cz"}, false}, {z}, "8-bit DCS of 5000 bytes"},
        {{{"\xc2\x90" "1$r2 q\xc2\x9cz"}, true}, {z}, "U+0090 DCS and U+009C ST"},
        {{{"\xc2\x9b" "31~z"}, true}, {kb::UNKNOWN, z}, "U+009B CSI"},
        {{{"\xc2\x9d" "0;12\xc2\x9cz"}, true}, {z}, "U+009D OSC"},
        {{{"\xc2\x98" "12\xc2\x9cz", "\xc2\x9e" "12\xc2\x9cz", "\xc2\x9f" "12\xc2\x9cz"}, true}, {z, z, z},
         "U+0098 SOS, U+009E PM, U+009F APC"},
        {{{"\x1b]0;\xc3\x9c" "12\x07z"}, true}, {z}, "a character's byte 0x9C is no ST in UTF-8"},
        {{{"\x9d" "12\x9b" "Az"}, false}, {kb::UP, z}, "a C1 control begins something else"},
        {{{"\x1b]12\x18z", "\x9d" "12\x1az"}, false}, {z, z}, "CAN and SUB cancel"},
        {{{"\x1b\x9b" "Az"}, false}, {kb::ESCAPE, kb::UP, z}, "Escape before a C1 control"},
        {{{"\x1b]ab", "12"}, true}, {one, two}, "a pause ends a string"},
        {{{"\x9d" "ab", "12"}, false}, {one, two}, "a pause ends an 8-bit string"},
        {{{"\x1b[" + std::string(100, '1'), "12"}, true}, {one, two}, "a pause ends a long sequence"},
        {{{"\x1bP", "12"}, true}, {kb::UNKNOWN, one, two}, "Alt+Shift+P swallows nothing"},
        {{{"\x1b]", "12"}, true}, {kb::UNKNOWN, one, two}, "Alt+] swallows nothing"},
        {{{"\x90", "12"}, false}, {kb::UNKNOWN, one, two}, "a lone 8-bit DCS swallows nothing"},
        {{{"\xc2\x9d", "12"}, true}, {kb::UNKNOWN, one, two}, "a lone U+009D swallows nothing"},
    };
    // clang-format on
    for (const BurstRow& row : rows) {
        // Reads of one byte cut at every place, reads of 7 in the middle of things, and reads of
        // 256 let short bursts arrive whole. The keys must be the same for each.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{256}}) {
            EXPECT_EQ(keys_of_bursts(row.in.bursts, piece, row.in.utf8), row.want) << row << ", reads of " << piece;
        }
    }
}

TEST(KeyDecoder, AltWithAStringIntroducerAloneIsAnUnknownKey) {
    // These pairs begin a control string and are also what Alt with that character sends. They
    // wait first; when nothing comes they are one unknown key of two bytes, so that the next keys
    // typed are not swallowed as the string's text.
    for (const char* bytes : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"}) {
        EXPECT_EQ(decode(bytes).length, 0u) << bytes + 1;
        const DecodedKey d = decode(bytes, true);
        EXPECT_EQ(d.length, 2u) << bytes + 1;
        EXPECT_EQ(d.key, kb::UNKNOWN) << bytes + 1;
    }
}

}  // namespace
}  // namespace casepad
