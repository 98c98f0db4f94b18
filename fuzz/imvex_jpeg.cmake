corvane_add_fuzz(imvex_jpeg LIBS imvex_objects)
