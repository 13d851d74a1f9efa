/*
 * Gets the import bytes from standard input or from a regular file, and decodes them. A regular
 * file is memory-mapped and scanned once in 4 MiB pieces for valid UTF-8, bytes past ASCII and
 * line breaks, each piece dropped from the mapping once scanned. If the file is UTF-8 and there is
 * no code page 932 reading to weigh against it, the result points straight into the mapping and
 * keeps it alive through a shared pointer. In every other case the bytes are copied and passed to
 * DecodeInput.
 */
#include "importinput.h"

#include "sysfile.h"

#include <algorithm>

namespace orinote::bookcli {
namespace {

constexpr int kStandardInput = 0;

bool IsStandardInput(const QString &name)
{
    return name == u"-";
}

}  // namespace

int ReadImportInput(const QString &name, QByteArray &bytes)
{
    if (IsStandardInput(name)) {
        // Borrowed, not ours to close.
        sys::File input(kStandardInput);
        const int error = sys::ReadAll(input, bytes);
        // release() lets go of descriptor 0 before input is destroyed, so standard input stays
        // open.
        input.release();
        return error;
    }
    sys::File input;
    int error = sys::OpenRegular(name, input);
    if (error == 0)
        error = sys::ReadAll(input, bytes);
    return error;
}

int ReadImportText(const QString &name, InputEncoding wanted, DecodedInput &out)
{
    auto mapped = std::make_shared<sys::MappedFile>();
    sys::File input;
    // Standard input is neither opened nor mapped here. It stays closed and takes the copying path
    // below.
    int error = IsStandardInput(name) ? 0 : sys::OpenRegular(name, input);
    if (error == 0 && input.isOpen())
        error = sys::Map(input, *mapped);
    if (error != 0)
        return error;
    // Copying path: standard input, an empty file, or cp932 asked for. When the mapping is empty,
    // the bytes are read through ReadImportInput instead.
    if (!input.isOpen() || mapped->size() == 0 || wanted == InputEncoding::Cp932) {
        QByteArray bytes;
        if (mapped->size() > 0)
            bytes = QByteArray(mapped->data(), mapped->size());
        else if (const int e = ReadImportInput(name, bytes))
            return e;
        mapped.reset();
        out = DecodeInput(std::move(bytes), wanted);
        return 0;
    }
    // A look over the bytes a piece at a time, each given back when looked
    // at: valid UTF-8, any byte past ASCII, and the lines.
    const char *const start = mapped->data();
    const char *const end = start + mapped->size();
    // A leading BOM is skipped, and it settles Auto as UTF-8 without weighing the text.
    const bool bom = QByteArrayView(start, end).startsWith("\xEF\xBB\xBF");
    const char *const text = start + (bom ? 3 : 0);
    constexpr qsizetype kPiece = 4 << 20;
    bool valid = true, beyondAscii = false;
    // Counting starts at 1, so text with no LF is one line, and "a\nb" counts 2.
    qsizetype lines = 1;
    for (const char *at = text; at < end;) {
        // Pieces end on character boundaries, so checking each piece for valid UTF-8 gives the
        // same answer as checking the whole text.
        const char *const stop = Utf8PieceEnd(at, end, kPiece);
        const QByteArrayView piece(at, stop);
        valid = valid && piece.isValidUtf8();
        beyondAscii = beyondAscii || std::any_of(piece.begin(), piece.end(), [](char b) { return b < 0; });
        lines += std::count(piece.begin(), piece.end(), '\n');
        mapped->dropBefore(stop);
        at = stop;
    }
    // What may read as code page 932 as well is weighed on the whole text.
    if (!valid || (wanted == InputEncoding::Auto && !bom && beyondAscii)) {
        // The copy starts at start and keeps any BOM, so DecodeInput sees the same bytes as the
        // file.
        QByteArray bytes(start, end - start);
        mapped.reset();
        out = DecodeInput(std::move(bytes), wanted);
        return 0;
    }
    // fromRawData does not copy. The bytes stay valid only while out.mapped holds the mapping.
    out = Decoded(QByteArray::fromRawData(text, end - text), InputEncoding::Utf8, false);
    out.mapped = std::move(mapped);
    out.lines = lines;
    return 0;
}

QString ImportInputName(const QString &name)
{
    return IsStandardInput(name) ? QStringLiteral("標準入力") : name;
}

}  // namespace orinote::bookcli
