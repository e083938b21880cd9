// Fixture: the engine includes nothing of the plug-in's other layers.
