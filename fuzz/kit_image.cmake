if(NOT CORVANE_CORE_ONLY)
  corvane_add_fuzz(kit_image LIBS platform_gui)
endif()
