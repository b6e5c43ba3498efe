/*
 * Compares the full message that failureNotice builds from an exit code, a reason, a hint and a
 * note about the log. The exit code chooses the opening sentence, the hint joins the reason's
 * paragraph, and the log note stands in a paragraph of its own.
 */
#include "user_notice.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureNotice, SaysWhatWentWrongWhatToDoAndWhereTheLogIs) {
    struct Case {
        const char* name;
        RunExit exit;
        const char* reason;
        const char* hint;
        const char* logNote;
        const char* text;
    };
    const Case cases[] = {
        {"book that cannot be opened", runBookError,
         "error: cannot open the book C:\\Books\\TOUR.EXE (error 2)", "",
         "The log tells every step: C:\\Books\\TOUR.log",
         "VL60 cannot run the book.\r\n\r\n"
         "Cannot open the book C:\\Books\\TOUR.EXE (error 2).\r\n\r\n"
         "The log tells every step: C:\\Books\\TOUR.log"},
        {"library missing, with its hint", runLibraryError,
         "error: cannot load mixdeck.dll (error 126)", "Put mixdeck.dll beside VL60.EXE.",
         "The log tells every step: T.log",
         "VL60 cannot run the book.\r\n\r\n"
         "Cannot load mixdeck.dll (error 126). Put mixdeck.dll beside VL60.EXE.\r\n\r\n"
         "The log tells every step: T.log"},
        {"failed expect", runExpectFailed, "line 2: expect 1: FAILED, line 1 answered 0", "", "L",
         "The book's script stopped before its end.\r\n\r\n"
         "Line 2: expect 1: FAILED, line 1 answered 0.\r\n\r\nL"},
        {"no log: the command line was refused", runBookError,
         "error: no book to open (usage: VL60 BOOK)", "VL60 --help tells what it takes.", "",
         "VL60 cannot run the book.\r\n\r\n"
         "No book to open (usage: VL60 BOOK). VL60 --help tells what it takes."},
        {"reason ending in a full stop keeps one", runBookError, "error: done.", "", "",
         "VL60 cannot run the book.\r\n\r\nDone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, failureNotice(c.exit, c.reason, c.hint, c.logNote));
    }
}

} // namespace
