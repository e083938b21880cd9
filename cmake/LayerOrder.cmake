# The layers of the plug-in's own code, lowest first, and what each may
# include besides itself. Read by Layers.cmake and CheckLayers.cmake.
set(QUARNE_LAYER_ORDER engine services presets platform processor kit editor)

# What each layer may include, besides itself.
set(QUARNE_LAYER_BELOW_engine "")
set(QUARNE_LAYER_BELOW_services engine)
set(QUARNE_LAYER_BELOW_presets engine services)
set(QUARNE_LAYER_BELOW_platform engine services presets)
set(QUARNE_LAYER_BELOW_processor engine services presets platform)
set(QUARNE_LAYER_BELOW_kit engine services presets resources)
set(QUARNE_LAYER_BELOW_editor engine services presets platform processor kit resources)
