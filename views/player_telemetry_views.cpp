#include "views/player_telemetry_views.h"

int PlayerTelemetryViews::InitMap(int type, QWidget* host, const QString& longitude, const QString& latitude) {
    return map_.InitMap(type, host, longitude, latitude);
}

void PlayerTelemetryViews::SetMarkerCallback(MarkerCallback callback) { map_.SetMarkerCallback(std::move(callback)); }

bool PlayerTelemetryViews::IsLoading() { return map_.IsLoadComplete(); }

void PlayerTelemetryViews::ShowToolbar() { map_.ShowToolbar(); }

void PlayerTelemetryViews::MoveWnd() { map_.MoveWnd(); }

void PlayerTelemetryViews::FreeMap() { map_.FreeMap(); }

void PlayerTelemetryViews::TrimTelemetryAfter(int /*secondOfDay*/) { map_.ClearTrack(); }
