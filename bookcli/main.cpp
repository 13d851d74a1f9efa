// orinote-book: the books on the command line.
#include "bookcli.h"
#include "rawarguments.h"
#include "standardstreams.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    orinote::bookcli::StandardStreams streams;  // first of all: see there
    QCoreApplication app(argc, argv);
    // Not QCoreApplication::arguments(): they lose the bytes of a name that is not UTF-8.
    const orinote::bookcli::RawArguments arguments(argc, argv);
    const int code = orinote::bookcli::RunBookCli(arguments.arguments(), streams.out(), streams.err());
    return streams.finish(code);
}
