// The layout side of the editor in one place: "Add to spread" and its arrange request, the layout
// picker's state and variations, the spacing sliders, templates, "Even Out Gaps" and page
// colours, all run as album operations through the host's history.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AlbumDocument, AlbumSettings, PageKey, PhotoRecord, Spread } from '../../documents/albumTypes';
import type { AlbumOperation } from '../../editor/operation';
import { probePhotos } from '../../intake/squareProbe';
import { displayUrl } from '../../intake/displayLoader';
import { confirm } from '../../shell/confirmation';
import { notify } from '../../shell/statusLine';
import { applyTemplate } from '../applyTemplate';
import { applyLayoutVariation, type AnyVariation } from '../applyVariation';
import { correctPhotoAspect } from '../../editor/operations/frameOperations';
import { ArrangeController, type ArrangeOutcome, type FrameAddress, type FramePlacementSource, type PickerRequest } from '../arrangeRequest';
import { putPhotoInFrame } from '../../editor/operations/frameOperations';
import { layoutClient, SUPERSEDED, variationsRequest, type LayoutStyle } from '../layoutClient';
import { spreadsWithBackground } from '../pageBackground';
import { spreadColourEdits, type SpreadHistoryHost } from '../../styling/colour/spreadColourEdits';
import type { BackgroundEdits } from './PageBackgrounds';
import { spacingFromSettings } from '../size';
import { evenOutGaps, refitSpacingStep, SpacingSliders } from '../spacingEdits';
import { setSafeArea } from '../safeAreaEdits';

/** What the layout editing needs of the application. */
export interface LayoutEditorHost {
  /** For drawing: the settings and pool of the last render. */
  settings: AlbumSettings;
  photos: PhotoRecord[];
  /** The latest document, also between an action and the render that shows it. */
  currentDocument: () => AlbumDocument | null;
  /** The latest active spread id. */
  activeSpreadId: () => string | null;
  /** The latest pool selection, in selection order. */
  selection: () => PhotoRecord[];
  setSelection: (photos: PhotoRecord[]) => void;
  updateSettings: (changes: Partial<AlbumSettings>) => void;
  /** Runs an operation through the history (its message goes to the status line). */
  run: <A>(operation: AlbumOperation<A>, args: A) => unknown;
  /** Replaces the present spread list without an undo step. */
  setLive: (spreads: Spread[]) => void;
  /** Records the list from before a live change as one undo step. */
  commit: (before: Spread[]) => void;
  /** Photos chosen while the cover is active. */
  placeOnCover: (photos: readonly PhotoRecord[]) => void;
}

const probeSource = (photo: PhotoRecord) => displayUrl(photo) ?? photo.url;

interface PickerVariations {
  picker: PickerRequest;
  style: LayoutStyle;
  variations: AnyVariation[];
  photos: PhotoRecord[];
}

/** The picker's variations for its photos (those still in the pool), the style and the spacing. */
function usePickerVariations(picker: PickerRequest | null, style: LayoutStyle, settings: AlbumSettings, pool: readonly PhotoRecord[]) {
  const [computed, setComputed] = useState<PickerVariations | null>(null);
  const photos = useMemo(() => {
    if (!picker) return null;
    const inPool = new Set(pool.map((photo) => photo.id));
    return picker.photos.filter((photo) => inPool.has(photo.id));
  }, [picker, pool]);
  const { size, margin, gap } = settings;
  const request = useMemo(
    () => (photos ? variationsRequest(style, photos, size, spacingFromSettings({ size, margin, gap })) : null),
    [photos, style, size, margin, gap],
  );
  useEffect(() => {
    if (!request || !photos || !picker) return;
    let current = true;
    layoutClient.request<AnyVariation[]>('picker', request).then(
      (answer) => {
        if (current && answer !== SUPERSEDED) setComputed({ picker, style, variations: answer, photos });
      },
      (error) => {
        console.error('Layout variations failed', error);
        if (current) setComputed({ picker, style, variations: [], photos });
      },
    );
    return () => {
      current = false;
    };
  }, [request, photos, picker, style]);
  // While a slider moves, the cards of the previous spacing stay until the new answer arrives, so
  // the panel does not flicker; cards of another photo list or style are never shown.
  const current = computed && computed.picker === picker && computed.style === style ? computed : null;
  return { computed: current, pending: picker !== null && current === null };
}

export function useLayoutEditing(host: LayoutEditorHost) {
  const latest = useRef(host);
  latest.current = host;
  const [picker, setPicker] = useState<PickerRequest | null>(null);
  const [style, setStyle] = useState<LayoutStyle>('edge');
  const [busy, setBusy] = useState(false);

  const openPicker = useCallback((request: PickerRequest) => {
    setPicker(request);
    setStyle('edge');
  }, []);
  const closePicker = useCallback(() => setPicker(null), []);

  const controller = useMemo(
    () =>
      new ArrangeController({
        spreads: () => latest.current.currentDocument()?.spreads ?? [],
        pool: () => latest.current.currentDocument()?.photos ?? [],
        activeSpreadId: () => latest.current.activeSpreadId(),
        settings: () => latest.current.currentDocument()?.settings ?? latest.current.settings,
        selection: () => latest.current.selection(),
        setSelection: (photos) => latest.current.setSelection(photos),
        confirm,
        probe: (photos) => probePhotos(photos, { sourceOf: probeSource }),
        variations: (photos, size, spacing) =>
          layoutClient.request<AnyVariation[]>('arrange', variationsRequest('edge', photos, size, spacing)),
        apply: (args) => latest.current.run(applyLayoutVariation, args),
        correctAspect: (photoId, aspect) => latest.current.run(correctPhotoAspect, { photoId, aspect }),
        putInFrame: (args) => Boolean(latest.current.run(putPhotoInFrame, args)),
        openPicker,
        closePicker,
        setBusy,
        notify,
        placeOnCover: (photos) => latest.current.placeOnCover(photos),
      }),
    [openPicker, closePicker],
  );

  const sliders = useMemo(
    () =>
      new SpacingSliders({
        spreads: () => latest.current.currentDocument()?.spreads ?? [],
        photos: () => latest.current.currentDocument()?.photos ?? [],
        activeSpreadId: () => latest.current.activeSpreadId(),
        settings: () => latest.current.currentDocument()?.settings ?? latest.current.settings,
        updateSettings: (changes) => latest.current.updateSettings(changes),
        setLive: (spreads) => latest.current.setLive(spreads),
        commit: (before) => latest.current.commit(before),
        refitStep: (spreadId, settings) => latest.current.run(refitSpacingStep, { spreadId, settings }),
      }),
    [],
  );

  const { computed, pending } = usePickerVariations(picker, style, host.settings, host.photos);

  const addSelection = useCallback((): Promise<ArrangeOutcome> => controller.addSelection(), [controller]);
  const arrange = useCallback((photos: readonly PhotoRecord[]) => controller.arrange(photos), [controller]);
  const addDropped = useCallback((photos: readonly PhotoRecord[], spreadId: string) => controller.addDropped(photos, spreadId), [controller]);
  const placeInFrame = useCallback(
    (photo: PhotoRecord, spreadId: string, frame: FrameAddress, source: FramePlacementSource) => controller.placeInFrame(photo, spreadId, frame, source),
    [controller],
  );

  const chooseVariation = useCallback(
    (variation: AnyVariation, photos: readonly PhotoRecord[]) => {
      if (!picker) return;
      latest.current.run(applyLayoutVariation, {
        spreadId: picker.spreadId,
        photos,
        variation,
        basis: { kind: 'photos', ids: picker.photos.map((photo) => photo.id) },
      });
    },
    [picker],
  );

  const applyPageTemplate = useCallback((page: PageKey, templateId: string) => {
    const spreadId = latest.current.activeSpreadId();
    if (!spreadId) return;
    setPicker(null);
    latest.current.run(applyTemplate, { spreadId, page, templateId });
  }, []);

  const evenOut = useCallback(() => {
    const spreadId = latest.current.activeSpreadId();
    if (!spreadId) return;
    setPicker(null);
    latest.current.run(evenOutGaps, { spreadId });
  }, []);

  const changeSafeArea = useCallback((inches: number) => void latest.current.run(setSafeArea, { inches }), []);

  const setCornerRadius = useCallback((cornerRadius: number) => latest.current.updateSettings({ cornerRadius }), []);

  // A colour being picked is shown live; the dialog as a whole becomes one step.
  const backgrounds = useMemo((): BackgroundEdits => {
    const host: SpreadHistoryHost = {
      spreads: () => latest.current.currentDocument()?.spreads ?? null,
      setLive: (spreads) => latest.current.setLive(spreads),
      commit: (before) => latest.current.commit(before),
    };
    const pageEdits = (page: PageKey) =>
      spreadColourEdits(host, (spreads, colour) => {
        const spreadId = latest.current.activeSpreadId();
        return spreadId ? spreadsWithBackground(spreads, spreadId, page, colour) : spreads;
      });
    return { left: pageEdits('left'), right: pageEdits('right') };
  }, []);

  return {
    addSelection,
    arrange,
    addDropped,
    placeInFrame,
    openPicker,
    closePicker,
    pickerProps: {
      busy,
      open: picker !== null,
      pending,
      style,
      onStyleChange: setStyle,
      variations: computed?.variations ?? [],
      photos: computed?.photos ?? [],
      size: host.settings.size,
      onChoose: chooseVariation,
      onDismiss: closePicker,
    },
    panelProps: {
      settings: host.settings,
      sliders,
      onCornerRadius: setCornerRadius,
      onEvenOutGaps: evenOut,
      onSafeArea: changeSafeArea,
      onApplyTemplate: applyPageTemplate,
      backgrounds,
    },
  };
}
