#!/usr/bin/env bash
# Runs every benchmark program of a build once on its smallest case, as CI
# does, to show that each still runs; the figures of a run this short mean
# nothing. Fails when a program exits non-zero, its case matches nothing or
# a case stops with an error (SkipWithError). Prints each program, its case
# and its time.
#   bench/run_smallest.sh build/default
set -uo pipefail
build=${1:?usage: bench/run_smallest.sh <build folder>}
programs="$build/bench_programs.txt"

# The smallest case of each program, as a --benchmark_filter expression:
# the system's side of the comparison, not the baseline's.
declare -A smallest=(
    [helpers_bench]='^BM_SystemTimeKey$'
    [asfex_read_bench]='^BM_AsfexOpenInfoAndFirstFrame$'
    [gui_bench]='^BM_CCxImgDrawInRect$'
    [app_bench]='^BM_LanguageGetStringHit$'
    [operation_log_bench]='^BM_WriteOperationLog$'
    [zidero_search_bench]='^BM_ModuleSearchFile$'
    [multi_bench]='^ModuleSearchFile$'
    [aviro_read_bench]='^ModuleOpenAndFirstFrame/finished$'
    [imvex_bench]='^ImvexFilter/3/0$'
    [pixmora_bench]='^BlurPixmora/4$'
    [glyphar_bench]='^BM_GlypharRasterLine$'
    [xlib_bench]='^StreamIn4KiBWrites/4194304$'
    [rec_bench]='^ModuleReadFrame$'
    [disk_index_bench]='^BM_FileQueryOneHour$'
    [disk_read_bench]='^BM_MultiChnRead/1$'
    [picker_bench]='^BM_PickerScroll/30$'
    [list_bench]='^BM_ScrollPage/100$'
    [render_stages_bench]='^ScaleStageAlone$'
    [lane_bench]='^BM_LaneDraw$'
    [krv_bench]='^OpenToFirstFrame/1$'
    [h264_bench]='^OpenFile/0$'
    [disk_plugin_bench]='^BM_ModuleSearchFile$'
    [log_page_bench]='^BM_FillRecorderList/'
    [sheet_export_bench]='^BM_ExportList/'
    [file_panel_bench]='^BM_LanesPaint$'
    [workspace_open_bench]='^BM_FilterByType$'
    [map_track_bench]='^BM_TrackOnePointMore$'
    [curve_bench]='^BM_CurveDraw/zoomed$'
    [drive_copy_bench]='^BM_DriveCopyJob/'
    [batch_convert_bench]='^BM_Batch/4/'
    # Not the smallest: the one case that reads a recording past the
    # small-file bound, which is how this program once broke unnoticed.
    [playback_bench]='^EngineCopyToMp4/'
    [video_wall_bench]='^BM_EngineAlone/'
)

# The environment the tests run in (cmake/CorvaneTargets.cmake).
export TZ=CST-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=0
while read -r program; do
    name=$(basename "$program")
    filter=${smallest[$name]:-}
    if [[ -z $filter ]]; then
        echo "bench: $name FAILED: no smallest case named in bench/run_smallest.sh"
        failed=1
        continue
    fi
    json="$results/$name.json"
    start=$SECONDS
    # Programs that load the test module find it beside them.
    (cd "$(dirname "$program")" && "./$name" --benchmark_filter="$filter" --benchmark_min_time=0.01 \
        --benchmark_out="$json" --benchmark_out_format=json) >"$results/$name.log" 2>&1
    status=$?
    wall=$((SECONDS - start))
    # One "case time unit" line per case run, from the JSON report.
    cases=$(awk -F'"' '/"name":/ { name = $4 } /"real_time":/ { split($3, t, /[:,]/); time = t[2] }
                       /"time_unit":/ { printf "%s %.2f %s\n", name, time, $4 }' "$json" 2>/dev/null)
    problem=""
    if [[ $status -ne 0 ]]; then
        problem="exit status $status"
    elif grep -q '"error_occurred": true' "$json"; then
        problem="a case stopped with an error"
    elif [[ -z $cases ]]; then
        problem="no case matches '$filter'"
    fi
    while read -r line; do
        [[ -n $line ]] && echo "bench: $name $line (${wall} s)"
    done <<<"$cases"
    if [[ -n $problem ]]; then
        echo "bench: $name FAILED: $problem"
        cat "$results/$name.log"
        failed=1
    fi
done <"$programs"
exit $failed
