// The map page: a template of the program folder ("Map/web/map.html.template",
// or "map_cn.html.template" for the language file "chinese") whose every
// "[MAP_KEY]" becomes the settings' map key, written to the user's cache
// folder ("Map/web/map.html" or "map_cn.html") readable by the user alone.
// The page holds a credential: it is written under a temporary name and
// renamed, and a failure leaves one trace line without the key. GUI thread.
#pragma once

#include <QString>

#include <string>

struct MapPageFiles {
    std::string templatePath;  // relative to the program folder
    std::string pagePath;      // absolute
};

MapPageFiles MapPageFilesFor(const QString& languageFileName);

// A missing template writes an empty page. False when the page could not be
// written.
bool WriteMapPage(const QString& languageFileName, const QString& key);
