#pragma once

#include <QIODevice>
#include <QStringList>

namespace orinote::bookcli {

// The whole program: arguments as main receives them (the program's name
// first); what was asked for goes to out, what went wrong to err. Returns the
// exit code.
int RunBookCli(const QStringList &arguments, QIODevice &out, QIODevice &err);

}  // namespace orinote::bookcli
