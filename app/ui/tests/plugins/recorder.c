/* A test plug-in that records every command and event it receives. */
#include "app/ui/tests/plugins/recorder.h"

/* Exported so tests can read what this plug-in received. */
PLUGIN_EXPORT RecorderState RecorderStateData;

PLUGIN_EXPORT int32_t PluginMain(int32_t cmd, PluginHostCallbackProc callback, void* a1, void* a2,
                                 void* a3, void* a4) {
    RecorderState* s = &RecorderStateData;
    (void)a3;
    (void)a4;
    s->callback = callback;
    /* After RECORDER_MAX_COMMANDS entries, further commands are no longer recorded but are still
       answered. */
    if (s->count < RECORDER_MAX_COMMANDS) {
        s->commands[s->count] = cmd;
        /* A message value is kept only for window messages; other commands store 0. */
        s->messages[s->count] = cmd == PLUGIN_EVT_WINDOW_MESSAGE ? *(int32_t*)a2 : 0;
        ++s->count;
    }
    if (s->hook) s->hook(cmd, s->context);
    if (cmd == PLUGIN_CMD_GET_NAME) {
        PluginBstrReAllocText((PluginBstr*)a1, "Recorder");
        return 0;
    }
    /* A type is reported only when a test has set one. */
    if (cmd == PLUGIN_CMD_GET_TYPE && s->pluginType != 0) {
        *(int32_t*)a1 = s->pluginType;
        return 0;
    }
    if (cmd == PLUGIN_EVT_WINDOW_MESSAGE) return s->windowResult;
    (void)a1;
    return PLUGIN_NOT_HANDLED;
}
