corvane_add_fuzz(gif_blocks LIBS platform_core)
