// The grid's failures as the user reads them: in Portuguese the cause and the file in
// Portuguese words, in English the grid's own text; a failure without words of its own keeps
// the grid's details behind a Portuguese lead.
#include "GridErrorTexts.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs an error with the Portuguese text it must give; in English the message must come
// back exactly as it was made.
TEST(GridErrorTexts, EachCauseIsToldInTheLanguage) {
    using Cause = EExtGridError::Cause;
    // The path travels twice: inside the grid's English message, and as the error's file, which
    // the Portuguese text quotes.
    const QString file = QStringLiteral("/dados/Conf/ZereZozivo.htm");
    // The worksheet and print cases pass a sheet name or a printer in the file slot. The print
    // case without one falls back to a general refusal, and the case without a cause gets the
    // internal-error lead before the grid's own message.
    const struct {
        EExtGridError error;
        const char* portuguese;
    } cases[] = {
        {EExtGridError("Cannot create file " + file, Cause::CannotCreateFile, file),
         "Não foi possível criar o arquivo /dados/Conf/ZereZozivo.htm"},
        {EExtGridError("Cannot open file " + file, Cause::CannotOpenFile, file),
         "Não foi possível abrir o arquivo /dados/Conf/ZereZozivo.htm"},
        {EExtGridError("Cannot read file " + file, Cause::CannotReadFile, file),
         "Não foi possível ler o arquivo /dados/Conf/ZereZozivo.htm"},
        {EExtGridError("Cannot write file " + file, Cause::CannotWriteFile, file),
         "Não foi possível gravar o arquivo /dados/Conf/ZereZozivo.htm"},
        {EExtGridError("File contains no data or corrupt file " + file, Cause::CorruptFile, file),
         "O arquivo /dados/Conf/ZereZozivo.htm não contém dados ou está corrompido"},
        {EExtGridError("Grid file asks for too much: " + file, Cause::FileTooLarge, file),
         "O arquivo /dados/Conf/ZereZozivo.htm tem mais linhas ou colunas do que uma tabela "
         "comporta"},
        {EExtGridError("Excel OLE server not found", Cause::NoWorkbookWriter),
         "Não foi possível gerar a planilha"},
        {EExtGridError("Excel worksheet Log not found", Cause::WorksheetNotFound, "Log"),
         "A planilha Log não foi encontrada"},
        {EExtGridError("Cannot read workbook " + file + ": damaged", Cause::CannotReadWorkbook,
                       file),
         "A pasta de trabalho /dados/Conf/ZereZozivo.htm não pôde ser lida"},
        {EExtGridError("Cannot print on lp0", Cause::PrintFailed, "lp0"),
         "Não foi possível imprimir em lp0"},
        {EExtGridError("The printer refused page 2", Cause::PrintFailed),
         "A impressora recusou a impressão"},
        {EExtGridError("Cell text exceeds the limit of 2 GB"),
         "Erro interno da tabela: Cell text exceeds the limit of 2 GB"},
    };
    for (const auto& c : cases) {
        // The workbook case drops the ": damaged" detail from the Portuguese text, which names
        // only the file.
        EXPECT_EQ(GridErrorText(c.error, Language::Portuguese), QString::fromUtf8(c.portuguese));
        // English is compared with Message(), so the grid's text, details included, passes through
        // unchanged.
        EXPECT_EQ(GridErrorText(c.error, Language::English), c.error.Message());
    }
}

} // namespace
