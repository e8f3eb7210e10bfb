#pragma once

// Qt's own texts (the file chooser, the standard buttons of a box) in Traditional Chinese, whatever the system's
// language: installs Qt's zh_TW translation, from the folder "translations" beside the executable, or else from
// Qt's own translations folder. False when neither holds it; the texts then stay English.
bool InstallQtTexts();
