#pragma once

// The recording renderer of the drawing tests, with one 2D bracket open: what the toolkit
// draws between OpenRecording and CloseRecording is kept as records.

#include "render/recordingrenderer.h"
#include "render/renderer.h"

namespace tktest {

// Installs an 800 x 600 recording renderer, opens a frame and its 2D bracket and forgets
// what opening them recorded.
inline TRecordingRenderer* OpenRecording()
{
	TRecordingRenderer* rec = TRecordingRenderer::Install(800, 600);
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	rec->Clear();
	return rec;
}

// Closes the bracket and the frame and shuts the renderer down.
inline void CloseRecording()
{
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	TRenderer::DeleteInstance();
}

} // namespace tktest
