#include "name_encoding.h"

#include "protocol/score_protocol.h"

#include <QByteArray>
#include <QList>
#include <QStringEncoder>
#include <algorithm>
#include <array>

namespace vintor {

namespace {

struct CodeRange {
    std::uint8_t first;
    std::uint8_t last;
};

/// Codes a typed name may not contain: space, the characters that delimit or escape URL parts,
/// a few other symbols, and the Russian letters with Ё, ё and №.
constexpr std::array<CodeRange, 12> blockedCodes{{
    {0x20, 0x26},
    {0x2A, 0x2C},
    {0x2E, 0x2F},
    {0x3A, 0x3C},
    {0x3E, 0x40},
    {0x5B, 0x5B},
    {0x5D, 0x5E},
    {0x60, 0x60},
    {0x7B, 0x7E},
    {0xA8, 0xA8},
    {0xB8, 0xB9},
    {0xC0, 0xFF},
}};

/// The name's Windows-1251 bytes with "\" turned into "/"; characters the page lacks are left out,
/// as the name field never holds them.
QByteArray queryNameBytes(const QString& name) {
    QByteArray bytes;
    for (const QChar character : name) {
        if (const auto code = windows1251Code(character)) {
            bytes.append(static_cast<char>(*code == '\\' ? '/' : *code));
        }
    }
    return bytes;
}

} // namespace

std::optional<std::uint8_t> windows1251Code(QChar character) {
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(QStringView(&character, 1));
    if (encoder.hasError() || bytes.size() != 1) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(bytes.front());
}

bool nameFieldAccepts(std::uint8_t code) {
    return std::ranges::none_of(blockedCodes, [code](CodeRange range) {
        return code >= range.first && code <= range.last;
    });
}

std::string resultTarget(const QString& name, std::int32_t score, std::int32_t level) {
    // Everything but A-Z a-z 0-9 - . _ ~ becomes %XX with upper-case hex.
    const QByteArray encodedName = queryNameBytes(name).toPercentEncoding();
    return std::string(score_protocol::submissionPath) + "?name=" + encodedName.toStdString() +
           "&score=" + std::to_string(score) + "&level=" + std::to_string(level);
}

QString playerNameFromField(const QByteArray& field) {
    // Each character of a name is at most four UTF-8 bytes, each written as "%XX"; what lies
    // beyond cannot be part of the name and is not decoded.
    constexpr qsizetype longestField = score_protocol::longestName * 4 * 3;
    QList<uint> characters =
        QString::fromUtf8(QByteArray::fromPercentEncoding(field.left(longestField))).toUcs4();
    characters.resize(std::min<qsizetype>(characters.size(), score_protocol::longestName));
    std::ranges::replace_if(
        characters, [](uint c) { return QChar::category(c) == QChar::Other_Control; }, ' ');
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             characters.size());
}

} // namespace vintor
