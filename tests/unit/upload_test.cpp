// The upload against a scripted controller, with a clock that moves only
// when the upload pauses.
#include <gtest/gtest.h>

#include "sources/upload.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::Arrival;
using testing::FakeHost;

// The expected screen texts build on each other, so a comparison covers the whole output and not
// just its last line. The literal is split after \x81 because the b that follows is a hexadecimal
// digit and would be taken into the escape.
const std::string opening =
    "Ich hole den EEPROM-Inhalt der \x81"
    "ber COM2 angeschlossenen C-Control.\n"
    "Ich verbinde mit der C-Control.";
const std::string identified = opening + " Fertig!\nIch lese den CCONTROL-Code.\n";
const std::string transmission_error = identified +
                                       " \x9A"
                                       "bertragungsfehler!\n";

// What one run leaves behind, taken out of the fake host before it goes. An image without a value
// means the upload was refused or broken off; an empty image is a successful upload of zero bytes.
struct Upload {
  SourceResult image;
  std::string screen;
  std::string sent;
  double seconds;  // from the start to the end of the upload
};

// Runs one upload from COM2. The fake port answers the request byte 0x01 with the first script and
// 0x03 with the second; arrival times count from the request, not from the start of the run.
Upload upload(const std::vector<Arrival>& identification, const std::vector<Arrival>& program,
              std::deque<int> keys = {}) {
  FakeHost fake;
  fake.ports.replies['\x01'] = identification;
  fake.ports.replies['\x03'] = program;
  fake.keyboard.keys = std::move(keys);
  // The fake clock does not start at zero, so durations are differences from this value.
  const double start = fake.clock.time;
  auto host = fake.host();
  SourceResult image = upload_from_controller(2, host);
  return {std::move(image), fake.screen.text(), fake.ports.sent, fake.clock.time - start};
}

const std::vector<Arrival> controller = {{0.05, "CCTRL-BASIC V1.1\r"}};

TEST(Upload, Success) {
  // The length has to be given: without it the string would end at the first zero byte, after one
  // byte instead of eight. CR LF, 0x1A and 0xFF are in it to show that program bytes arrive
  // unchanged.
  const std::string program("\x03\x00\x0a\r\n\x1a\x00\xff", 8);
  const Upload done = upload(controller, {{0.05, "8\r"}, {0.3, program}});
  ASSERT_TRUE(done.image);
  EXPECT_EQ(std::string(done.image->begin(), done.image->end()), program);
  EXPECT_EQ(done.screen, identified + "8 Byte erfolgreich empfangen.\n");
  // Exactly one identification request and one program request, in this order.
  EXPECT_EQ(done.sent, "\x01\x03");
}

TEST(Upload, EmptyProgram) {
  const Upload done = upload(controller, {{0.05, "0\r"}});
  // Zero bytes is a success, so the image must be present before its emptiness can be checked.
  ASSERT_TRUE(done.image);
  EXPECT_TRUE(done.image->empty());
  EXPECT_EQ(done.screen, identified + "0 Byte erfolgreich empfangen.\n");
}

TEST(Upload, IdentificationReplies) {
  // A reply is accepted when it starts with CCTRL-BASIC in capitals and its last byte is CR; what
  // stands between is free. CR LF fails because LF is then the last byte. The pause of 0.45 s
  // (0.05 to 0.5) keeps the reply open, the one of 1.15 s (0.05 to 1.2) closes it before the CR.
  const struct {
    std::vector<Arrival> reply;
    bool accepted;
  } cases[] = {
      {{{0.05, "CCTRL-BASIC\r"}}, true},
      {{{0.05, "CCTRL-BASIC 1.0\r"}}, true},
      {{{0.05, "CCTRL-BASIC"}, {0.5, " 1.0\r"}}, true},  // a gap shorter than the limit
      {{}, false},
      {{{0.05, "CCTRL-BASIC"}}, false},
      {{{0.05, "CCTRL-BASIC\r\n"}}, false},
      {{{0.05, "CCTRL-BASI\r"}}, false},
      {{{0.05, "cctrl-basic\r"}}, false},
      {{{0.05, "CCTRL-BASIC"}, {1.2, "\r"}}, false},  // the gap ends the reply
  };
  for (const auto& c : cases) {
    // The program reply is valid in each case, so the identification alone decides the outcome.
    const Upload done = upload(c.reply, {{0.05, "0\r"}});
    EXPECT_EQ(done.image.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(done.screen, opening + " Antwortet nicht!\n");
      // After a refused identification the program request must not go out.
      EXPECT_EQ(done.sent, "\x01");
    }
  }
}

TEST(Upload, NoAnswerAfterSomewhatMoreThanTheSilenceLimit) {
  const Upload done = upload({}, {});
  EXPECT_EQ(done.screen, opening + " Antwortet nicht!\n");
  // The silence limit is 0.75 s. The upload looks at the port between pauses, so it notices the
  // end a little late; the upper bound leaves room for that.
  EXPECT_GT(done.seconds, 0.75);
  EXPECT_LT(done.seconds, 0.95);
}

TEST(Upload, ProgramReplies) {
  // The count must be plain decimal digits without sign, blank, fraction, exponent or leading
  // zero, ended by CR, and exactly that many bytes must follow. 3e0 and 03 have the right value
  // and still fail. 2147483648 is one more than a signed 32-bit integer holds, and the twenty
  // nines exceed 64 bits, so an overflow must not turn into a small count.
  const struct {
    std::string reply;
    bool accepted;
  } cases[] = {
      {"3\rabc", true},
      {"3\rab", false},
      {"3\rabcd", false},
      {"03\rabc", false},
      {"+3\rabc", false},
      {" 3\rabc", false},
      {"3.0\rabc", false},
      {"3 \rabc", false},
      {"3\nabc", false},
      {"", false},
      {"\r", false},
      {"x\r", false},
      {"-1\r", false},
      {"2147483648\rab", false},
      {"99999999999999999999\r", false},
      {"3e0\rabc", false},
  };
  for (const auto& c : cases) {
    const Upload done = upload(controller, {{0.05, c.reply}});
    EXPECT_EQ(done.image.has_value(), c.accepted) << c.reply;
    if (!c.accepted) {
      // Silence, a malformed count and a wrong number of bytes all end in the same message.
      EXPECT_EQ(done.screen, transmission_error) << c.reply;
    }
  }
}

// A line that never falls silent: `bytes` every 0.1 seconds for a minute.
std::vector<Arrival> endless(const std::string& first, const std::string& bytes) {
  std::vector<Arrival> arrivals = {{0.05, first}};
  // Arrivals 0.1 s apart stay below the silence limit of 0.75 s, so only a bound on the length can
  // end such a reply early. The last one comes at 0.05 + 59.9 = 59.95 s.
  for (int i = 1; i < 600; ++i) arrivals.push_back({0.05 + 0.1 * i, bytes});
  return arrivals;
}

TEST(Upload, IdentificationPastItsBoundIsJudgedAtOnce) {
  // 11 characters of the name, longest_reply - 12 of filling and the CR make exactly longest_reply
  // bytes. One more CR still leaves the right start and end, so only the length can refuse it.
  const std::string longest = "CCTRL-BASIC" + std::string(longest_reply - 12, 'x') + "\r";
  EXPECT_TRUE(is_identification_reply(longest));
  EXPECT_FALSE(is_identification_reply(longest + "\r"));
  EXPECT_TRUE(upload({{0.05, longest}}, {{0.05, "0\r"}}).image);

  // The first flood reaches the bound with one arrival and passes it with the next single byte;
  // the second grows by 960 bytes at a time and never sends a CR.
  for (const auto& flood :
       {endless(longest, "\r"), endless("CCTRL-BASIC", std::string(960, 'x'))}) {
    const Upload done = upload(flood, {});
    EXPECT_EQ(done.image, std::nullopt);
    EXPECT_EQ(done.screen, opening + " Antwortet nicht!\n");
    EXPECT_EQ(done.sent, "\x01");
    // The allowance is the first arrival, the time longest_reply bytes take at 960 bytes a second,
    // and 0.25 s for the pauses between looks at the port.
    EXPECT_LT(done.seconds, 0.05 + (longest_reply / 960.0) + 0.25);
  }
}

TEST(Upload, ProgramsOfUpTo65532Bytes) {
  const std::string largest(max_uploaded_program_bytes, '\x2c');
  // The count is written out while the data uses the constant, so the test also fails if
  // max_uploaded_program_bytes stops being 65532.
  const Upload done = upload(controller, {{0.05, "65532\r" + largest}});
  ASSERT_TRUE(done.image);
  EXPECT_EQ(done.image->size(), max_uploaded_program_bytes);
  EXPECT_EQ(done.screen, identified + "65532 Byte erfolgreich empfangen.\n");
}

TEST(Upload, ProgramReplyPastItsBoundIsJudgedAtOnce) {
  const struct {
    std::vector<Arrival> reply;
    // Counted from the program request. The time for the identification is added in the check
    // below.
    double seconds_at_most;
  } cases[] = {
      // the count line alone decides, however the bytes behind it go on
      {endless("65533\r", std::string(96, 'a')), 0.35},
      {endless("70000\r", std::string(96, 'a')), 0.35},
      {endless("7e4\r", std::string(96, 'a')), 0.35},
      {endless("99999999999999999999\r", std::string(96, 'a')), 0.35},
      {{{0.05, "7"}, {0.15, "0000"}, {0.25, "\r"}, {0.35, std::string(70000, 'a')}}, 0.45},
      // a count line that never ends, and bytes beyond the largest program
      {endless(std::string(96, '1'), std::string(96, '1')), 0.3 + longest_reply / 960.0},
      {endless("65532\r", std::string(960, 'a')), 0.3 + longest_reply / 9600.0},
  };
  for (const auto& c : cases) {
    const Upload done = upload(controller, c.reply);
    // The first arrival names the case in a failure message; the whole flood would be unreadable.
    EXPECT_EQ(done.image, std::nullopt) << c.reply.front().bytes;
    EXPECT_EQ(done.screen, transmission_error) << c.reply.front().bytes;
    // The identification takes its arrival at 0.05 s plus 0.75 s of silence, and 1.0 s covers that
    // with the pauses. With the valid count 65532, 960 bytes every 0.1 s pass the largest program
    // at the 69th block (66240 bytes), so that case ends after about 7 s and not after a minute.
    EXPECT_LT(done.seconds, 0.25 + 0.75 + c.seconds_at_most) << c.reply.front().bytes;
  }
}

// The check runs on a reply that is still growing, so a number counts only once a character behind
// it shows that it is complete: 65533 could yet become a longer number. It judges the size alone.
// 03 is malformed but small, so it passes here and is refused by program_bytes_of_reply.
TEST(Upload, CountLineAnnouncingTooManyBytes) {
  EXPECT_FALSE(announces_too_many_bytes("65533"));  // not read yet
  EXPECT_FALSE(announces_too_many_bytes("65532\r"));
  EXPECT_FALSE(announces_too_many_bytes("03\r"));
  EXPECT_TRUE(announces_too_many_bytes("65533\r"));
  EXPECT_TRUE(announces_too_many_bytes("65533x"));
  EXPECT_TRUE(announces_too_many_bytes("1e10\r"));
  // Even with all the announced bytes present, a count above the maximum is refused.
  EXPECT_EQ(program_bytes_of_reply("65533\r" + std::string(65533, 'a')), std::nullopt);
}

TEST(Upload, RequestThePortDoesNotTakeFailsAfterTwoSeconds) {
  FakeHost fake;
  // The port accepts no byte, so the request itself stays unsent and no reply can be expected.
  fake.ports.takes = 0;
  auto host = fake.host();
  const double start = fake.clock.time;
  try {
    upload_from_controller(2, host);
    FAIL() << "no failure";
  } catch (const HostFailure& failure) {
    EXPECT_STREQ(failure.what(), "COM: timed out");
  }
  EXPECT_GT(fake.clock.time - start, write_deadline);
  EXPECT_LT(fake.clock.time - start, write_deadline + 0.15);
  // The line about connecting is missing: it is printed only after the port has taken the request.
  EXPECT_EQ(fake.screen.text(),
            "Ich hole den EEPROM-Inhalt der \x81"
            "ber COM2 angeschlossenen C-Control.\n");

  FakeHost breaking;
  breaking.ports.takes = 0;
  // Keys are also read while the request waits to be sent. The x is dropped, Esc ends the run
  // without an exception, long before write_deadline; each key leaves one show and hide of the
  // cursor on the screen.
  breaking.keyboard.keys = {'x', 27};
  auto host2 = breaking.host();
  EXPECT_EQ(upload_from_controller(2, host2), std::nullopt);
  EXPECT_EQ(breaking.screen.text(),
            "Ich hole den EEPROM-Inhalt der \x81"
            "ber COM2 angeschlossenen C-Control.\n<show><hide><show><hide>**BREAK**\n");
  // 1000 is the time at which the fake clock starts.
  EXPECT_LT(breaking.clock.time - 1000, 0.25);
}

// A port that is not there, or is no serial port: the host's text, and a
// line that names the ports there are, for the shell of the host.
TEST(Upload, PortThatIsNotThereLeadsToThoseThatAre) {
  // The message is the same in both styles; only the advice differs, since a POSIX shell takes the
  // variable in front of the command while cmd and PowerShell set it first.
  for (const NameStyle style : {NameStyle::posix, NameStyle::dos}) {
    FakeHost fake;
    fake.style = style;
    fake.ports.missing = "/dev/null: ist keine serielle Schnittstelle";
    fake.ports.existing = {"/dev/ttyACM0"};
    auto host = fake.host();
    try {
      upload_from_controller(2, host);
      FAIL() << "no failure";
    } catch (const HostFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), "/dev/null: ist keine serielle Schnittstelle");
      EXPECT_EQ(failure.advice(),
                style == NameStyle::posix
                    ? "Serielle Schnittstellen: /dev/ttyACM0; Wahl mit MELDOR_COM2=/dev/ttyACM0 "
                      "meldor 2"
                    : "Serielle Schnittstellen: /dev/ttyACM0\nset MELDOR_COM2=/dev/ttyACM0 oder "
                      "$env:MELDOR_COM2='/dev/ttyACM0', dann meldor 2");
    }
    // The failure comes before any request byte is sent.
    EXPECT_EQ(fake.ports.sent, "");
  }
}

TEST(ProgramReply, CountLine) {
  EXPECT_EQ(program_bytes_of_reply("0\r"), std::string());
  // Only the first CR ends the count line; the CR LF behind it is the two-byte program.
  EXPECT_EQ(program_bytes_of_reply("2\r\r\n"), std::string("\r\n"));
  EXPECT_EQ(program_bytes_of_reply("10\r0123456789"), std::string("0123456789"));
  EXPECT_EQ(program_bytes_of_reply("2.4\rab"), std::nullopt);
}

TEST(Upload, EscEndsTheRunAndOtherKeysAreDropped) {
  // The reply would come after 5 s, so the short duration shows that Esc does not wait for it.
  const Upload esc = upload({{5, "late"}}, {}, {27});
  EXPECT_EQ(esc.image, std::nullopt);
  EXPECT_EQ(esc.screen, opening + "<show><hide>**BREAK**\n");
  EXPECT_LT(esc.seconds, 0.15);  // at the first poll

  // 256 stands for a key without a character. Both keys are read during the identification, hence
  // two pairs of cursor changes before the success text.
  const Upload other = upload(controller, {{0.05, "0\r"}}, {'x', 256});
  ASSERT_TRUE(other.image);
  EXPECT_EQ(other.screen, opening +
                              "<show><hide><show><hide> Fertig!\n"
                              "Ich lese den CCONTROL-Code.\n"
                              "0 Byte erfolgreich empfangen.\n");
}

// A clock of the time of day that passes midnight in the silence after the
// last byte: the silence still ends the reply after 0.75 s.
TEST(Upload, SilenceAcrossMidnightEndsTheReply) {
  FakeHost fake;
  // The program request goes out 0.9 s after the start and the last byte is
  // read at 1.3 s; midnight comes at 1.65 s, the silence ends at 2.1 s.
  fake.clock.time = 86400 - 1.65;
  // The hook runs when the upload pauses and sets the time of day back at midnight, while elapsed
  // goes on counting. The last byte is read at 86399.65 and the silence ends at 0.45: the
  // difference is -86399.2, and only with a day added does it become 0.8 s, more than the limit.
  fake.clock.on_pause = [&fake] {
    if (fake.clock.time >= 86400) fake.clock.time -= 86400;
    // A silence that never ends would hang the test: Esc after ten seconds.
    if (fake.clock.elapsed > 10 && fake.keyboard.keys.empty()) fake.keyboard.keys.push_back(27);
  };
  fake.ports.replies['\x01'] = {{0.05, "CCTRL-BASIC\r"}};
  fake.ports.replies['\x03'] = {{0.05, "4\r"}, {0.2, "ab"}, {0.35, "cd"}};
  auto host = fake.host();
  const SourceResult image = upload_from_controller(2, host);
  ASSERT_TRUE(image) << fake.screen.text();
  EXPECT_EQ(std::string(image->begin(), image->end()), "abcd");
  EXPECT_LT(fake.clock.time, 1);  // midnight has passed
  // Measured with elapsed, because the time of day has jumped back by 86400 s.
  EXPECT_NEAR(fake.clock.elapsed, 2.1, 0.01);
}

}  // namespace
}  // namespace meldor
