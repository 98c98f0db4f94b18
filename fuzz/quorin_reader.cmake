corvane_add_fuzz(quorin_reader LIBS Quorin)
