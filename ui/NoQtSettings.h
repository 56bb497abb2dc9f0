// The program keeps nothing from one run to the next.  Qt's file dialog
// would: it saves its history, last folder and view mode in the user's
// settings ("QtProject") each time one closes, cancelled or not, and the
// next dialog starts from them.  Qt has no switch for that.
#pragma once

// Points the user scope of every settings file at a folder that cannot
// exist, so that Qt reads no user settings and every write fails quietly;
// nothing is written under the user's home folder.  Call before the first
// dialog.  System-wide settings are still read.
void KeepNoQtSettings();
