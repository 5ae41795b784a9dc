/* The FreeType modules the page's build keeps: TrueType fonts (the Latin, Arabic and Devanagari
   fonts) with their own bytecode hinting, CFF outlines (the Chinese font) with the PostScript
   helpers they need, the automatic hinter that FreeType gives a TrueType font without bytecode
   (the Arabic and Devanagari fonts: without it their words are spaced unlike the desktop's), and
   the two rasterisers SDL2_ttf draws with. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Driver_ClassRec, cff_driver_class)
FT_USE_MODULE(FT_Module_Class, psaux_module_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, pshinter_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
/* EOF */
