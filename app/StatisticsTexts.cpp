/*
 * Builds the statistics and log windows' texts from fixed Portuguese and English pairs, giving
 * Pick the Portuguese text first and the English one second. Labels for a pie slice and the name
 * of a printout are made from values the caller passes in. Every function is free-standing and
 * keeps no state.
 */
#include "StatisticsTexts.h"

#include "Language.h"

namespace StatisticsTexts {

QStringList SeriesTitles(Language l) {
    return Pick(l, QStringList{u"Excluídas"_qs, u"Filtradas"_qs, u"Aceitas(sem marca)"_qs},
                QStringList{u"Deleted"_qs, u"Filtered"_qs, u"Ok(no marks)"_qs});
}

QStringList PieLabels(Language l) {
    return Pick(l, QStringList{u"Excluidas"_qs, u"Marcadas"_qs, u"Aceitas"_qs},
                QStringList{u"Deleted"_qs, u"Filtered"_qs, u"OK(no marks)"_qs});
}

QString PieSliceLabel(Language l, const QString& label, qint64 count, qint64 total) {
    // The share is a percentage of the whole, with one decimal. For example, 250 of 1000 gives
    // 25.0, and a total of zero or less gives 0 rather than dividing by it.
    const double share = total > 0 ? 100.0 * double(count) / double(total) : 0.0;
    return label + QStringLiteral(": ") + FormatCount(l, count) + QStringLiteral(" (") +
           FormatDecimal(l, share, 1) + QStringLiteral("%)");
}

// For example, "Stats 01/02.2024" becomes "Qor - Stats 01 02 2024", since each dot, slash,
// backslash or control character turns into a blank.
QString PrintDocumentName(const QString& what) {
    QString name = QStringLiteral("Qor - ") + what;
    // Also no character that a file name cannot hold.
    for (QChar& c : name)
        if (c == u'.' || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u' ';
    // simplified() trims blanks at both ends and collapses each run of blanks left by the
    // replacements into one.
    return name.simplified();
}

QStringList MonthNames(Language l) {
    return Pick(l,
                QStringList{u"Jan"_qs, u"Fev"_qs, u"Mar"_qs, u"Abr"_qs, u"Mai"_qs, u"Jun"_qs,
                            u"Jul"_qs, u"Ago"_qs, u"Set"_qs, u"Out"_qs, u"Nov"_qs, u"Dez"_qs},
                QStringList{u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
                            u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs});
}

QStringList AcceptedHeaders(Language l) {
    return Pick(l,
                QStringList{u"Endereços aceitos que mais enviaram mensagens"_qs, u"QTD Emails"_qs,
                            u"Kbytes"_qs},
                QStringList{u"Emails Ok(no marks)"_qs, u"Total Emails"_qs, u"Kbytes"_qs});
}

QStringList DeletedHeaders(Language l) {
    return Pick(l, QStringList{u"Mensagens excluídas"_qs, u"QTD Emails"_qs, u"Kbytes"_qs},
                QStringList{u"Deleted messages"_qs, u"QTD Emails"_qs, u"Kbytes"_qs});
}

QStringList AcceptedTitles(Language l) {
    return Pick(l,
                QStringList{u"Endereços aceitos que mais enviaram mensagens até agora "_qs,
                            u"QTD E-Mails"_qs, u"KBytes "_qs},
                QStringList{u"Email Ok(no marks)."_qs, u"Total E-Mails"_qs, u"KBytes "_qs});
}

QStringList DeletedTitles(Language l) {
    // An English window keeps English headers once the table is filled.
    return Pick(l,
                QStringList{u"Endereços excluídos que mais enviaram mensagens até agora "_qs,
                            u"QTD E-Mails"_qs, u"KBytes "_qs},
                DeletedHeaders(l));
}

QStringList LogHeaders(Language l) {
    return Pick(l,
                QStringList{u"Data"_qs, u"Hora"_qs, u"Tipo"_qs, u"Email"_qs, u"Conta"_qs,
                            u"Kbytes"_qs, u"Domínio"_qs},
                QStringList{u"Date"_qs, u"Time"_qs, u"Cod."_qs, u"Email"_qs, u"Account"_qs,
                            u"Kbytes"_qs, u"Domain"_qs});
}

// `where` is appended as given, after the language's sentence, so the caller names the printer or
// file.
QString PrintFailed(Language l, const QString& where) {
    return Pick(l, u"Não foi possível imprimir em ", u"Cannot print on ") + where;
}

} // namespace StatisticsTexts
