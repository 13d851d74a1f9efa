#pragma once

#include "sysfile.h"

#include <QStringList>

#include <vector>

namespace orinote::bookcli {

// The command line as text that names the same files as its bytes. A word
// that is not valid UTF-8 (a name unzipped from a Windows archive, in code
// page 932) cannot be decoded and encoded back unchanged; when it names
// something that exists, that is held open and named through /proc/self/fd
// instead, for as long as this lives.
class RawArguments {
public:
    RawArguments(int argc, char **argv);

    QStringList arguments() const { return arguments_; }

private:
    QStringList arguments_;
    std::vector<sys::File> held_;
};

}  // namespace orinote::bookcli
