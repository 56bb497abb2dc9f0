/*
 * Passes UTF-8 messages on to Dialogs as QString, and flushes output itself because _Exit need not
 * write buffered data.
 */
#include "QtUiHost.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void QtUiHost::ShowNotice(const std::string& text) {
  dialogs_.ShowNotice(QString::fromStdString(text));
}

void QtUiHost::ShowErrorBox(const std::string& text) {
  dialogs_.ShowErrorBox(QString::fromStdString(text));
}

void QtUiHost::EndProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
