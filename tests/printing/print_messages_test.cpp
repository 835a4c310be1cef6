// Driver messages: texts and prefixes, replies, the standard-output
// defaults, fatal messages unwinding to the job context or ending the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_keyboard.h"
#include "platform/program.h"
#include "print_fixture.h"

namespace {

// Checks how driver messages get their text, prefix and arguments, where they go, and what a fatal
// one does to the running job. Tests that call record_hooks read the shown messages back from
// hooks_seen; those without hooks note the length of dos_stdout_log first and compare only what
// was added. Replies arrive through the prompt hook, the key hook or the keyboard buffer. Fatal
// messages run either inside with_job_context, whose body is entered again with the unwind value,
// or without a context, where ProgramExit is caught.
class PrintMessages : public PrintFixture {};

const char* scripted_reply() { return "Y"; }

TEST_F(PrintMessages, CodesFindTheirTextsAndTheRestIsUnknown) {
  struct Case {
    uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {1, ""},
      {12, "Unknown Message"},
      {23, "Unable to Open File/Device %s"},
      {46, "Printer Ignored"},
      {0, "Unknown Message"},
      {65535, "Unknown Message"},
  };
  for (const Case& c : cases) EXPECT_STREQ(find_message_text(driver_message_table, c.code), c.text) << c.code;
}

TEST_F(PrintMessages, SeverityGivesThePrefix) {
  record_hooks();
  struct Case {
    uint16_t flags;
    const char* prefix;
  };
  // The low four bits and 0x100 have no say in the prefix: 0x1F and 0x110 read as a warning just
  // like 0x10, while 0x0F and 0x100 alone give none.
  const Case cases[] = {
      {0x00, ""}, {0x10, "WARNING - "}, {0x110, "WARNING - "}, {0x1F, "WARNING - "},
      {0x20, "ERROR - "}, {0x2F, "ERROR - "}, {0x100, ""}, {0x0F, ""},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the size check and shown[0] concern this message alone.
    hooks_seen.shown.clear();
    EXPECT_EQ(show_driver_message(driver_message_table, DMSG_PRINTER_OK, c.flags), nullptr);
    ASSERT_EQ(hooks_seen.shown.size(), 1u);
    EXPECT_EQ(hooks_seen.shown[0].prefix, c.prefix) << std::hex << c.flags;
    EXPECT_EQ(hooks_seen.shown[0].text, "Printer OK");
    EXPECT_EQ(hooks_seen.shown[0].flags, c.flags);
  }
}

TEST_F(PrintMessages, ArgumentsAreFormattedIntoTheText) {
  record_hooks();
  show_driver_message(driver_message_table, DMSG_OPEN_SERIAL, 0, 5);
  show_driver_message(driver_message_table, DMSG_OPEN_FILE, 0, "D:\\OUT.PRN");
  show_driver_message(driver_message_table, DMSG_ANY_KEY, 0, "Insert paper");
  // The 0 is the flags word and 42 the only argument. It fills both %d and %5d, the second padded
  // to three blanks and 42, while %s without a text is empty and %-3s becomes three blanks.
  show_driver_text("%d%% of %s at %5d|%-3s|", 0, 42);
  show_driver_message(driver_message_table, DMSG_OPEN_FILE, 0);  // no text given
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to Open Serial Printer Port 5",
                                               "Unable to Open File/Device D:\\OUT.PRN",
                                               "Insert paper - Any key to cont.", "42% of  at    42|   |",
                                               "Unable to Open File/Device "}));
}

TEST_F(PrintMessages, LongMessagesAreCutAt259Characters) {
  record_hooks();
  // The fixed text takes 27 characters, so 232 of the 400 letters fit before the cut at 259.
  const std::string name(400, 'N');
  show_driver_message(driver_message_table, DMSG_OPEN_FILE, 0, name.c_str());
  ASSERT_EQ(hooks_seen.shown.size(), 1u);
  EXPECT_EQ(hooks_seen.shown[0].text.size(), 259u);
  EXPECT_EQ(hooks_seen.shown[0].text, ("Unable to Open File/Device " + name).substr(0, 259));
}

TEST_F(PrintMessages, OnlyAReplyFlagWithoutWaitAsksThePrompt) {
  record_hooks();
  driver_hooks.prompt = scripted_reply;
  struct Case {
    uint16_t flags;
    bool reply;
  };
  // 0x80 asks for a reply, also together with the warning bit in 0x90. Adding 0x100 turns the
  // prompt off, so 0x180 returns null like the flags without 0x80.
  const Case cases[] = {{0x80, true}, {0x90, true}, {0x180, false}, {0x100, false}, {0x10, false}, {0, false}};
  for (const Case& c : cases) {
    const char* reply = show_driver_text("Question", c.flags);
    if (c.reply) {
      ASSERT_NE(reply, nullptr) << std::hex << c.flags;
      EXPECT_STREQ(reply, "Y");
    } else {
      EXPECT_EQ(reply, nullptr) << std::hex << c.flags;
    }
  }
}

TEST_F(PrintMessages, WithoutHooksMessagesGoToStandardOutput) {
  const std::size_t start = dos_stdout_log().size();
  show_driver_text("Plain", 0);
  keyboard_buffer_push(0x1E61);
  keyboard_buffer_push(0x3062);
  // Unlike the plain text before it, a waiting message ends in a blank and no line break, leaving
  // the cursor behind the question.
  show_driver_message(driver_message_table, DMSG_BUSY, MSG_WARNING_WAIT);
  EXPECT_EQ(keyboard_buffer_count(), 0);  // waiting messages flush pending keys
  EXPECT_EQ(dos_stdout_log().substr(start),
            "Plain\r\nWARNING - Printer Busy. ('A' to Abort, 'I' to Ignore) ");
}

TEST_F(PrintMessages, ReplyLineFromTheKeyboardWithBackspaceAndEcho) {
  // Each word holds the scan code in its high byte and the character in its low byte. The first
  // two Backspaces erase b and a, each echoed as back, blank, back; the third finds an empty line
  // and echoes nothing.
  for (uint16_t word : {0x1E61, 0x3062, 0x0E08, 0x0E08, 0x0E08, 0x2E63, 0x4800, 0x1F73, 0x1C0D}) {
    keyboard_buffer_push(word);  // a, b, three Backspaces, c, Up (dropped), s, Enter
  }
  const std::size_t start = dos_stdout_log().size();
  EXPECT_STREQ(read_reply_line(), "cs");
  EXPECT_EQ(dos_stdout_log().substr(start), "ab\b \b\b \bcs\r\n");
}

TEST_F(PrintMessages, AQuestionWithoutHooksFlushesTypeAheadThenReadsTheReply) {
  driver_hooks.key = scripted_key;
  // The 0 stands for no key waiting and so ends the flush; without it the answer would be
  // discarded along with the type-ahead.
  hooks_seen.keys = {'z', 'z', 0, 'o', 'k', '\r'};  // two keys typed ahead, then the answer
  const std::size_t start = dos_stdout_log().size();
  const char* reply = show_driver_text("Name?", MSG_REPLY);
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "ok");
  EXPECT_EQ(dos_stdout_log().substr(start), "Name? ok\r\n");
}

TEST_F(PrintMessages, ReplyLineEndsAt127Characters) {
  driver_hooks.key = scripted_key;
  // No Enter is among the keys, so only the length limit can end the line. 200 - 127 leaves 73,
  // which shows that no further key is taken once the line is full.
  for (int i = 0; i < 200; ++i) hooks_seen.keys.push_back('x');
  const char* reply = read_reply_line();
  EXPECT_EQ(std::string(reply), std::string(127, 'x'));
  EXPECT_EQ(hooks_seen.keys.size(), 73u);
}

TEST_F(PrintMessages, FatalCallsCleanupThenUnwindsToTheContextWithTheFlags) {
  record_hooks();
  std::vector<uint16_t> values;
  bool after_fatal = false;
  // The body runs twice: first with 0, then with the flags of the fatal message, 0x30. The early
  // return on the second pass keeps it from raising the same message again.
  with_job_context(job_context, [&](uint16_t value) {
    values.push_back(value);
    EXPECT_EQ(job_context.recorded, 1);
    if (value != 0) {
      EXPECT_EQ(hooks_seen.cleanups, 1);  // the cleanup ran before the unwind
      return;
    }
    show_driver_message(driver_message_table, DMSG_WRITE_ERROR, MSG_FATAL);
    after_fatal = true;
  });
  EXPECT_FALSE(after_fatal);
  EXPECT_EQ(values, (std::vector<uint16_t>{0, 0x30}));
  ASSERT_EQ(hooks_seen.shown.size(), 1u);
  EXPECT_EQ(hooks_seen.shown[0].prefix, "FATAL ERROR - ");
  EXPECT_EQ(hooks_seen.shown[0].text, "Printer Write Error.");
  EXPECT_EQ(job_context.recorded, 0);  // the resumption point is gone
}

TEST_F(PrintMessages, AnUnwindDuringRecoveryComesBackOnceMore) {
  std::vector<uint16_t> values;
  with_job_context(job_context, [&](uint16_t value) {
    values.push_back(value);
    // Since 0 marks the first pass, an unwind with 0 has to arrive as another value, or the body
    // could not tell recovery from a fresh start. The 7 matches neither condition, so the third
    // pass ends the loop.
    if (value == 0) unwind_job_context(job_context, 0);  // 0 comes back as 1
    if (value == 1) unwind_job_context(job_context, 7);
  });
  EXPECT_EQ(values, (std::vector<uint16_t>{0, 1, 7}));
}

TEST_F(PrintMessages, UnwindWithoutARecordedContextReturns) {
  EXPECT_NO_THROW(unwind_job_context(job_context, 5));  // nothing recorded: back here
  EXPECT_EQ(job_context.recorded, 0);
  save_job_context(job_context);
  clear_job_context(job_context);
  EXPECT_NO_THROW(unwind_job_context(job_context, 5));  // cleared: back here too
  // While one is recorded the unwind does not come back.
  save_job_context(job_context);
  EXPECT_THROW(unwind_job_context(job_context, 5), JobUnwind);
  // The exception was caught outside with_job_context, so the test itself has to drop the context
  // it saved.
  clear_job_context(job_context);
}

TEST_F(PrintMessages, FatalWithoutAContextEndsTheProgramWithTheFlags) {
  record_hooks();
  struct Case {
    uint16_t flags;
    uint8_t exit_code;
  };
  // The exit code is the low byte of the flags: 0x135 loses its 0x100 and ends the program with
  // 0x35.
  const Case cases[] = {{0x30, 0x30}, {0x7F, 0x7F}, {0x135, 0x35}};
  for (const Case& c : cases) {
    hooks_seen.cleanups = 0;
    try {
      show_driver_text("Gone", c.flags);
      ADD_FAILURE() << "a fatal message returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, c.exit_code);
    }
    EXPECT_EQ(hooks_seen.cleanups, 1);
  }
}

TEST_F(PrintMessages, WarningsAndErrorsReturn) {
  record_hooks();
  with_job_context(job_context, [&](uint16_t value) {
    ASSERT_EQ(value, 0);
    show_driver_text("careful", MSG_WARNING);
    // 0x2F is the last value below MSG_FATAL (0x30), so it must still return to the caller without
    // cleanup or unwind.
    show_driver_text("wrong", 0x2F);
  });
  EXPECT_EQ(hooks_seen.cleanups, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"careful", "wrong"}));
}

}  // namespace
