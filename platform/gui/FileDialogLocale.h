// Qt's own file dialogs write the dates and sizes of their files in the locale the process
// started with, whatever language the program speaks. Once watched, every such dialog that
// shows lists its files through a view that writes them in the default locale (QLocale()),
// which the program sets with its language.
#pragma once

namespace FileDialogLocale {

// Starts watching the application's windows for file dialogs; once is enough, more is harmless.
void Watch();

} // namespace FileDialogLocale
