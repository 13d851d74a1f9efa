// orinote-book: the books on the command line.
#include "bookcli.h"
#include "standardstreams.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    orinote::bookcli::StandardStreams streams;  // first of all: see there
    QCoreApplication app(argc, argv);
    const int code = orinote::bookcli::RunBookCli(QCoreApplication::arguments(), streams.out(), streams.err());
    return streams.finish(code);
}
