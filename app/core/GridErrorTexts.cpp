/*
 * Turns a grid failure into text in the given language. Each cause maps to a Portuguese sentence,
 * most of them naming the error's subject, and Pick gets that sentence, the grid's English message
 * and the language. Causes without wording of their own reach the closing fallback.
 */
#include "GridErrorTexts.h"

QString GridErrorText(const EExtGridError& error, Language l) {
    using Cause = EExtGridError::Cause;
    const QString& subject = error.Subject();
    // In English the grid's own text says it already.
    const QString& english = error.Message();
    switch (error.Why()) {
    case Cause::CannotCreateFile:
        return Pick(l, QStringLiteral("Não foi possível criar o arquivo %1").arg(subject), english);
    case Cause::CannotOpenFile:
        return Pick(l, QStringLiteral("Não foi possível abrir o arquivo %1").arg(subject), english);
    case Cause::CannotReadFile:
        return Pick(l, QStringLiteral("Não foi possível ler o arquivo %1").arg(subject), english);
    case Cause::CannotWriteFile:
        return Pick(l, QStringLiteral("Não foi possível gravar o arquivo %1").arg(subject),
                    english);
    case Cause::CorruptFile:
        return Pick(
            l, QString::fromUtf8("O arquivo %1 não contém dados ou está corrompido").arg(subject),
            english);
    case Cause::FileTooLarge:
        return Pick(l,
                    QString::fromUtf8("O arquivo %1 tem mais linhas ou colunas do que uma tabela "
                                      "comporta")
                        .arg(subject),
                    english);
    case Cause::NoWorkbookWriter:
        return Pick(l, QString::fromUtf8("Não foi possível gerar a planilha"), english);
    case Cause::WorksheetNotFound:
        return Pick(l, QString::fromUtf8("A planilha %1 não foi encontrada").arg(subject), english);
    case Cause::CannotReadWorkbook:
        return Pick(l, QString::fromUtf8("A pasta de trabalho %1 não pôde ser lida").arg(subject),
                    english);
    case Cause::PrintFailed:
        return Pick(l,
                    subject.isEmpty()
                        ? QString::fromUtf8("A impressora recusou a impressão")
                        : QString::fromUtf8("Não foi possível imprimir em %1").arg(subject),
                    english);
    // Other, and any value the switch does not name, leaves the switch and reaches the generic
    // text below.
    case Cause::Other:
        break;
    }
    // A limit or a misuse: its details exist only in the grid's words.
    return Pick(l, QString::fromUtf8("Erro interno da tabela: %1").arg(english), english);
}
