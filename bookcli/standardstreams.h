#pragma once

#include "filedevice.h"

namespace orinote::bookcli {

// The program's standard output and error. Made before anything opens a file:
// a standard descriptor the program was started without is occupied, so that
// no book file gets its number and receives what was meant for the terminal.
class StandardStreams {
public:
    StandardStreams();

    FileDevice &out() { return out_; }
    FileDevice &err() { return err_; }

    // Flushes and closes standard output. When anything written there was
    // lost, says so on standard error and returns 1; otherwise returns code
    // (a closed standard output is no failure for a run that prints nothing).
    // A reader that went away before the end is no news to anyone: that ends
    // quietly with 1 (by default the system has already ended the program
    // with SIGPIPE at the first lost write).
    int finish(int code);

private:
    FileDevice out_;
    FileDevice err_;
};

}  // namespace orinote::bookcli
