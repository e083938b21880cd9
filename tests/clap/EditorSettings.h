#pragma once

// The plug-in's settings file in a home folder of the test process's own, so
// that no editor test reaches the network (the first editor of a process
// would start the daily update check) or touches the user's files. Before
// main, HOME points at a fresh folder whose settings have the update check
// off and the quick start taken as seen.
namespace clap_test
{
// Writes the settings again; call before the plug-in library is loaded (it
// reads them once). quickStartShown false makes the next editor the first
// one ever.
bool writeEditorSettings (bool quickStartShown);
} // namespace clap_test
