#include "importinput.h"

#include "sysfile.h"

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
        input.release();
        return error;
    }
    sys::File input;
    int error = sys::OpenRegular(name, input);
    if (error == 0)
        error = sys::ReadAll(input, bytes);
    return error;
}

QString ImportInputName(const QString &name)
{
    return IsStandardInput(name) ? QStringLiteral("標準入力") : name;
}

}  // namespace orinote::bookcli
