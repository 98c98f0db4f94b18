corvane_add_fuzz(audio_blocks LIBS zentho_core)
