/*
 * Turns argv into a QStringList. A word that decodes as UTF-8, the program's name, or a word that
 * cannot be opened is kept as locally decoded text. Any other word is opened, replaced by its
 * descriptor path, and held in held_.
 */
#include "rawarguments.h"

#include <QStringDecoder>

namespace orinote::bookcli {

RawArguments::RawArguments(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        const QByteArray word(argv[i]);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(word);
        sys::File location;
        if (!utf8.hasError() || i == 0 || sys::OpenLocation(word, location) != 0) {
            arguments_ << QString::fromLocal8Bit(word);
            continue;
        }
        arguments_ << sys::DescriptorPath(location);
        held_.push_back(std::move(location));
    }
}

}  // namespace orinote::bookcli
