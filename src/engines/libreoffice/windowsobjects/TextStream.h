#pragma once

// TextStream: a text file open for reading, writing or appending, as OpenTextFile, CreateTextFile and
// File.OpenAsTextStream give it. ANSI files are Windows-1252, Unicode files UTF-16 little-endian with their byte
// order mark; lines written end in CR LF, lines read end at CR LF or LF.

#include <com/sun/star/uno/Any.hxx>

#include <filesystem>

namespace zarododi::windowsobjects {

// The I/O modes of OpenTextFile.
inline constexpr sal_Int32 ForReading = 1, ForWriting = 2, ForAppending = 8;

// The stream of the file: 53 when a file to read is missing, 76 or 70 when one to write cannot be made.
css::uno::Any OpenTextStream(const std::filesystem::path& path, sal_Int32 mode, bool unicode);

} // namespace zarododi::windowsobjects
