corvane_add_fuzz(disk_index LIBS diskvale_core)
