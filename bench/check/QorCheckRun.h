// One whole check in Qor's offscreen main window, in a process of its own so that its peak
// memory is Qor's alone: a temporary program folder with the shipped data, one account on the
// benchmark's server, the user rules and the black list; "Ler mensagens" is pressed and the
// wall time until the check ends is printed with what it read.
#pragma once

#include <QString>

struct QorCheckSettings {
    QString host;
    QString user;
    QString password;
    QString shippedData; // the folder whose data (imagens, Conf/domain.txt) the program ships
    int blackListSize = 0;
};

// Prints "seconds", "messages", "marked" and "peak_kb" lines; non-zero when the check did not
// complete or the server asked for an error box.
int RunQorCheck(int argc, char** argv, const QorCheckSettings& settings);
