// Control routes for tests running in another process; mounted only with the test switch.
import type { FastifyInstance } from 'fastify';
import { bodyRecord, refuse, requiredText, type ServiceContext } from '../context.ts';
import { FaultSwitch, isFaultMode } from '../faults.ts';

export const TEST_CONTROL_PATH = '/__test';

export function testControlRoutes(context: ServiceContext, faults: FaultSwitch) {
  return async function register(app: FastifyInstance): Promise<void> {
    app.post('/faults', async (request) => {
      const body = bodyRecord(request.body);
      if (!isFaultMode(body.mode)) refuse(400, 'invalid_request', 'mode must be html-500, html-200, put-403, hang or kill.');
      try {
        faults.arm({
          mode: body.mode,
          path: typeof body.path === 'string' ? body.path : undefined,
          after: typeof body.after === 'number' ? body.after : undefined,
        });
      } catch (error) {
        refuse(400, 'invalid_request', (error as Error).message);
      }
      return { ok: true, armed: faults.armed };
    });

    app.delete('/faults', async () => {
      faults.clear();
      return { ok: true };
    });

    app.post('/accounts', async (request) => {
      const body = bodyRecord(request.body);
      const status = body.status === 'suspended' ? 'suspended' : 'active';
      try {
        const account = await context.accounts.create({
          email: requiredText(body, 'email'),
          password: requiredText(body, 'password'),
          name: typeof body.name === 'string' ? body.name : undefined,
          status,
          emailVerified: body.email_verified !== false,
        });
        return { ok: true, id: account.id, email: account.email, name: account.name };
      } catch (error) {
        refuse(400, 'invalid_request', (error as Error).message);
      }
    });

    // The whole record, open revisions included, so a test can see what the public cannot.
    app.get<{ Params: { uuid: string } }>('/albums/:uuid', async (request) => {
      const album = context.state.album(request.params.uuid);
      if (!album) refuse(404, 'album_not_found', 'Album not found.');
      return { album };
    });
  };
}
