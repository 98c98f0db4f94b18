corvane_add_fuzz(aviro_reader LIBS aviro_core)
