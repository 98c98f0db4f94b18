// The few words the map view shows (its toolbar's tooltips), in the language
// named by MAP_InitLangague; English for any name it does not know.
#pragma once

#include <QString>

namespace marrowin {

enum class MapWord { ZoomIn, ZoomOut, CentreOnVehicle, MapType };

// MapType holds "%1" for the type's number.
QString MapWordText(MapWord word, const QString& language);

}  // namespace marrowin
